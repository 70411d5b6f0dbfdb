#include "app/soundboard/MusicPlayerScreen.h"

#include "app/ads/AdsManager.h"
#include "app/ads/AnalyticsManager.h"
#include "app/ads/MRECCollapManager.h"
#include "app/ads/NativeFullScreen.h"
#include "app/services/SettingsPopup.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/UIManager.h"
#include "app/soundboard/MusicPlayerItem.h"
#include "app/soundboard/PlayButton.h"
#include "app/soundboard/SliderMusic.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/AudioHelper.h"
#include "framework/AudioManager.h"

#include <cmath>
#include <fmt/format.h>

namespace MusicPlayerSpace {

namespace {

void StopCollapReload()
{
    MRECCollapManager::Get().StopReloadCollap();
}

} // namespace

void MusicPlayerScreen::OnInit(UIManager* uiManager)
{
    ScreenBase::OnInit(uiManager);
    Initialize();
}

void MusicPlayerScreen::Initialize()
{
    if (auto* slider = _slider.Get()) {
        slider->onValueChanged.RemoveAllListeners();
        slider->onStartValueChanged.RemoveAllListeners();
        slider->onEndValueChanged.RemoveAllListeners();
        Own(slider->onValueChanged.AddListener([this](float value) {
            if (_musicPlayer)
                _musicPlayer->OnSliderChange(value);
        }));
        Own(slider->onStartValueChanged.AddListener([this] {
            if (_musicPlayer)
                _musicPlayer->OnSliderStartChange();
        }));
        Own(slider->onEndValueChanged.AddListener([this] {
            if (_musicPlayer)
                _musicPlayer->OnSliderStopChange();
        }));
    }
    auto bind = [this](wp::Button* button, void (MusicPlayerScreen::*handler)()) {
        if (!button)
            return;
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_backButton.Get(), &MusicPlayerScreen::ClickBack);
    bind(_settingButton.Get(), &MusicPlayerScreen::ClickSetting);
    bind(_nextButton.Get(), &MusicPlayerScreen::ClickNext);
    bind(_previousButton.Get(), &MusicPlayerScreen::ClickPrevious);
    if (auto* play = _playButton.Get()) {
        play->onClick.RemoveAllListeners();
        Own(play->onClick.AddListener([this](bool playing) { ClickPlay(playing); }));
    }
    ResetButtonPlay();
}

void MusicPlayerScreen::OnShow()
{
    AudioHelper::StopMusic(EMusic::BGM_knocker);
    ScreenBase::OnShow();
    if (auto* scroll = _scollRect.Get()) {
        scroll->StopMovement();
        scroll->SetVerticalNormalizedPosition(1);
    }
    // The home screen's MREC would cover the player controls; the board has its collapsible one.
    if (auto* ads = AdsManager::Find())
        ads->HideMRECs();
    MRECCollapManager::Get().ShowCollap();
    ShowNative(true);
    if (_uiManager)
        _uiManager->ChangeCanvasCam(false);
}

void MusicPlayerScreen::OnHide()
{
    // Only a screen that was up hands the background music back: the registry hides every view
    // at start and on CloseCurrentScreen, which must not restart the home music each time.
    const bool wasShowing = _isShowing;
    ScreenBase::OnHide();
    if (wasShowing)
        AudioHelper::PlayMusic(EMusic::BGM_knocker);
    ShowNative(false);
}

void MusicPlayerScreen::ShowNative(bool isShow)
{
    for (wp::Object* slot : _nativeAdsLoadOnces)
        if (slot)
            slot->SetActive(isShow);
}

void MusicPlayerScreen::LoadData(const AudioClipConfig& config)
{
    wp::Object* container = _container.Get();
    if (_listBuilt || !container || !_itemTemplate) {
        if (!container || !_itemTemplate)
            wp::Log::Error("Sound board: the screen has no list to fill");
        return;
    }
    _listBuilt = true;
    _items.clear();
    for (const AudioClipContent& entry : config.Contents()) {
        wp::Object* copy = _itemTemplate.Clone(GetRuntime(), container);
        auto* view = copy ? copy->GetComponent<MusicPlayerItem>() : nullptr;
        if (!view)
            continue;
        copy->SetActive(true);
        view->SetData(entry, WhileAlive([this](MusicPlayerItem* item) { OnMusicItemClicked(item); }));
        view->Selected(false);
        _items.push_back(view);
        if ((entry.Id + 1) % 3 == 0 && _nativeAdsLoadOnce) {
            if (wp::Object* slot = _nativeAdsLoadOnce.Clone(GetRuntime(), container)) {
                slot->SetActive(false);
                _nativeAdsLoadOnces.push_back(slot);
            }
        }
    }
    if (auto* start = _startTimeText.Get())
        start->SetText(GetTime(0));
    if (auto* end = _endTimeText.Get())
        end->SetText(GetTime(0));
}

MusicPlayerItem* MusicPlayerScreen::ItemOf(int id) const
{
    for (auto* item : _items)
        if (item->Content() && item->Content()->Id == id)
            return item;
    return nullptr;
}

void MusicPlayerScreen::Highlight(MusicPlayerItem* view)
{
    if (_currentItem && _currentItem != view)
        _currentItem->Selected(false);
    _currentItem = view;
    if (view)
        view->Selected(true);
}

void MusicPlayerScreen::SetTotalTime(const AudioClipContent& content)
{
    if (auto* end = _endTimeText.Get())
        end->SetText(GetTime(_musicPlayer ? _musicPlayer->ClipLength(content) : 0));
}

void MusicPlayerScreen::SetCurrentSong(const AudioClipContent& content)
{
    Highlight(ItemOf(content.Id));
    SetTotalTime(content);
}

void MusicPlayerScreen::UpdateTime(double t)
{
    if (auto* start = _startTimeText.Get())
        start->SetText(GetTime(t));
}

void MusicPlayerScreen::UpdateSlider(float value)
{
    if (auto* slider = _slider.Get())
        slider->UpdateSlider(value);
}

void MusicPlayerScreen::ShowProgress(float value)
{
    if (auto* slider = _slider.Get())
        slider->ShowProgress(value);
}

void MusicPlayerScreen::ResetButtonPlay()
{
    if (auto* play = _playButton.Get())
        play->Pause();
}

std::string MusicPlayerScreen::GetTime(double t)
{
    if (!(t > 0))
        t = 0;
    const auto minutes = static_cast<long long>(std::floor(t / 60));
    const auto seconds = static_cast<long long>(std::floor(std::fmod(t, 60.0)));
    return fmt::format("{:02}:{:02}", minutes, seconds);
}

void MusicPlayerScreen::OnMusicItemClicked(MusicPlayerItem* view)
{
    if (!view || !view->Content())
        return;
    const AudioClipContent entry = *view->Content();
    if (auto* analytics = AnalyticsManager::Find())
        analytics->LogSelectEvent("music", entry.Name);
    ClickFeedback::Play();
    if (auto* play = _playButton.Get())
        play->Play();
    Highlight(view);
    if (_musicPlayer)
        _musicPlayer->SetData(entry);
    SetTotalTime(entry);
}

void MusicPlayerScreen::AfterInterstitial(const std::string& placement, void (MusicPlayerScreen::*then)())
{
    AdsManager::AfterInterstitial(placement, WhileAlive([this, then] { (this->*then)(); }));
}

void MusicPlayerScreen::ClickBack()
{
    ClickFeedback::Sound();
    StopCollapReload();
    AfterInterstitial("back_click", &MusicPlayerScreen::LeaveToHome);
}

void MusicPlayerScreen::LeaveToHome()
{
    OnHide();
    if (_uiManager)
        _uiManager->ShowHomeScreen();
    if (_musicPlayer)
        _musicPlayer->Pause();
    // The sound is paused, so the button must offer play again when the user comes back.
    ResetButtonPlay();
    NativeFullScreen::Get().ResgiterCloseAction([] {
        if (auto* ads = AdsManager::Find())
            ads->ShowMRECsCustom();
    });
}

void MusicPlayerScreen::ClickSetting()
{
    ClickFeedback::Sound();
    StopCollapReload();
    ShowNative(false);
    if (!_uiManager)
        return;
    if (auto* settings = _uiManager->ShowPopup<SettingsPopup>())
        settings->SubscribeCallback(WhileAlive([this] {
            if (auto* ads = AdsManager::Find())
                ads->HideMRECs();
            ShowNative(true);
        }));
}

void MusicPlayerScreen::ClickPlay(bool playing)
{
    ClickFeedback::Sound();
    if (!_musicPlayer)
        return;
    if (playing)
        _musicPlayer->Play();
    else
        _musicPlayer->Pause();
}

// The placements are crossed on purpose: the reporting dashboards were set up with them.
void MusicPlayerScreen::ClickNext()
{
    ClickFeedback::Sound();
    AfterInterstitial("prev_click", &MusicPlayerScreen::StepNext);
}

void MusicPlayerScreen::ClickPrevious()
{
    ClickFeedback::Sound();
    AfterInterstitial("next_click", &MusicPlayerScreen::StepPrevious);
}

void MusicPlayerScreen::StepNext()
{
    if (_musicPlayer)
        _musicPlayer->NextSong();
}

void MusicPlayerScreen::StepPrevious()
{
    if (_musicPlayer)
        _musicPlayer->PreviousSong();
}

} // namespace MusicPlayerSpace
