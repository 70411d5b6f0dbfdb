/*
 * Turns taps and slider moves into calls on the player interface, and shows the list, the
 * highlight, the times and the ad views. The list works on _entries, where playlist rows and ad
 * slots are mixed; Arrange rebuilds it from _contents whenever the slots come or go, and the
 * list's callbacks look up each row through it. The highlight is kept as an entry id, not as a
 * view, because views are reused for other entries. Back, next and previous act only after an
 * interstitial step, through a callback. LoadData has to run before SetCurrentSong can find a row.
 */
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
#include "engine/ui/RecycledList.h"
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
    // Old listeners are removed before new ones are added, here and for the buttons below, so a
    // second Initialize does not make one tap act twice.
    if (auto* slider = _slider.Get()) {
        slider->onValueChanged.RemoveAllListeners();
        slider->onStartValueChanged.RemoveAllListeners();
        slider->onEndValueChanged.RemoveAllListeners();
        Own(slider->onValueChanged.AddListener([this](float value) {
            // The player is checked when the event comes, not when the listener is added, so it
            // may be set after the controls are connected.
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
    // Connects a button to one member function; a button missing from the view is skipped, and the
    // others still work.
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
        // Movement left from the last visit is stopped first, or it could carry the list away from
        // the position set next.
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
    // Does nothing when the slots are already gone, so repeated hides do not rebuild the list.
    ShowNative(false);
}

void MusicPlayerScreen::ShowNative(bool isShow)
{
    // Arrange refreshes the whole list, so it runs only on a real change.
    if (_nativeShown == isShow)
        return;
    _nativeShown = isShow;
    Arrange();
}

// Rebuilds the row order. With ids 0 to 6 and the slots shown, the rows are 0, 1, 2, slot 0, 3, 4,
// 5, slot 1, 6. An entry's index counts within its own kind: a position in _contents for a sound,
// a running slot number for an ad.
void MusicPlayerScreen::Arrange()
{
    _entries.clear();
    size_t slots = 0;
    for (size_t k = 0; k < _contents.size(); ++k) {
        _entries.push_back({ false, k });
        if ((_contents[k].Id + 1) % 3 == 0 && _nativeAdsLoadOnce && _nativeShown)
            _entries.push_back({ true, slots++ });
    }
    // _rows is empty until LoadData has run; ShowNative may come earlier and then only records the
    // state, which LoadData's own Arrange picks up.
    if (auto* rows = _rows.Get())
        rows->Refresh();
}

void MusicPlayerScreen::LoadData(const AudioClipConfig& config)
{
    wp::Object* container = _container.Get();
    // The list is built once: a second call returns here quietly, and the error is logged only
    // when the container or the template is missing.
    if (_listBuilt || !container || !_itemTemplate) {
        if (!container || !_itemTemplate)
            wp::Log::Error("Sound board: the screen has no list to fill");
        return;
    }
    _listBuilt = true;
    // A copy, so the rows do not depend on how long the config lives.
    _contents = config.Contents();
    if (auto* rows = container->GetComponent<wp::RecycledList>()) {
        _rows = rows;
        // The callbacks take a row number and read _entries anew each time, so the source stays
        // valid when Arrange changes the rows. The key follows the content, not the row: playlist
        // entry 3 keeps key 3 whether it stands in row 3 or, with a slot before it, in row 4.
        // Slots use the inverted index, which counts down from the largest size_t and so stays
        // clear of the playlist's keys.
        rows->SetSource({ .count = [this] { return _entries.size(); },
            .kind = [this](size_t i) { return _entries[i].slot ? 1 : 0; },
            .key = [this](size_t i) { return _entries[i].slot ? ~_entries[i].index : _entries[i].index; },
            .make = [this](wp::Object* parent, int kind) -> wp::Object* {
                if (kind == 1) {
                    wp::Object* slot = _nativeAdsLoadOnce.Clone(GetRuntime(), parent);
                    if (slot)
                        _nativeAdsLoadOnces.push_back(slot);
                    return slot;
                }
                wp::Object* copy = _itemTemplate.Clone(GetRuntime(), parent);
                // Only views that were really made are recorded; Highlight later goes through
                // _items without a null check.
                if (auto* view = copy ? copy->GetComponent<MusicPlayerItem>() : nullptr)
                    _items.push_back(view);
                return copy;
            },
            .bind = [this](wp::Object* o, size_t i) {
                // A slot has nothing to bind; its null view ends the call here.
                auto* view = _entries[i].slot ? nullptr : o->GetComponent<MusicPlayerItem>();
                if (!view)
                    return;
                const AudioClipContent& entry = _contents[_entries[i].index];
                view->SetData(entry, WhileAlive([this](MusicPlayerItem* item) { OnMusicItemClicked(item); }));
                // Set both ways, because a reused row may still carry the highlight of the entry
                // it showed before.
                view->Selected(_currentId == entry.Id);
            },
            .name = [this](size_t i) {
                const Entry& e = _entries[i];
                return (e.slot ? _nativeAdsLoadOnce.Name() : _itemTemplate.Name()) + " (" + std::to_string(e.index) + ")";
            },
            // The first slots load their ads as soon as the board shows, wherever they stand, so
            // they are filled when scrolled to; further ones load when the list first nears them.
            .keep = [this](size_t i) { return _entries[i].slot && _entries[i].index < kSlotsKept; } });
    }
    // Comes after SetSource, since its Refresh makes the list read the new source.
    Arrange();
    if (auto* start = _startTimeText.Get())
        start->SetText(GetTime(0));
    if (auto* end = _endTimeText.Get())
        end->SetText(GetTime(0));
}

MusicPlayerItem* MusicPlayerScreen::ItemOf(int id)
{
    for (size_t i = 0; i < _entries.size(); ++i)
        if (!_entries[i].slot && _contents[_entries[i].index].Id == id) {
            // Realize takes the row, not the id: with the slots shown, the entry with id 3 stands
            // in row 4. A row outside the viewport is built for the call.
            wp::Object* o = _rows ? _rows->Realize(i) : nullptr;
            return o ? o->GetComponent<MusicPlayerItem>() : nullptr;
        }
    return nullptr;
}

// The highlight belongs to the entry: a row reused for another entry shows that one's.
void MusicPlayerScreen::Highlight(MusicPlayerItem* view)
{
    // A null view, or one without content, clears the highlight.
    _currentId = view && view->Content() ? std::optional<int>(view->Content()->Id) : std::nullopt;
    for (auto* item : _items)
        if (item->GetObject()->ActiveSelf())
            item->Selected(_currentId && item->Content() && item->Content()->Id == *_currentId);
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
    // Written as a negated test so that NaN becomes 0 as well, along with negative times.
    if (!(t > 0))
        t = 0;
    // Minutes are not split into hours: 125.7 seconds gives "02:05", and 3725 seconds gives
    // "62:05".
    const auto minutes = static_cast<long long>(std::floor(t / 60));
    const auto seconds = static_cast<long long>(std::floor(std::fmod(t, 60.0)));
    return fmt::format("{:02}:{:02}", minutes, seconds);
}

void MusicPlayerScreen::OnMusicItemClicked(MusicPlayerItem* view)
{
    if (!view || !view->Content())
        return;
    // A copy, because the calls below could give the row other content while the entry is still
    // needed.
    const AudioClipContent entry = *view->Content();
    if (auto* analytics = AnalyticsManager::Find())
        analytics->LogSelectEvent("music", entry.Name);
    ClickFeedback::Play();
    if (auto* play = _playButton.Get())
        play->Play();
    Highlight(view);
    if (_musicPlayer)
        _musicPlayer->SetData(entry);
    // After SetData the clip is already decoded, so asking for its length costs no second decode.
    SetTotalTime(entry);
}

void MusicPlayerScreen::AfterInterstitial(const std::string& placement, void (MusicPlayerScreen::*then)())
{
    // The step is handed over as a callback, so a caller must not count on it having run when this
    // returns.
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
    // Pausing keeps the clip and its position, so a later Play goes on from there.
    if (_musicPlayer)
        _musicPlayer->Pause();
    // The sound is paused, so the button must offer play again when the user comes back.
    ResetButtonPlay();
    // The callback captures nothing and looks up the ad manager when it runs, so it does not need
    // this screen to be alive.
    NativeFullScreen::Get().ResgiterCloseAction([] {
        if (auto* ads = AdsManager::Find())
            ads->ShowMRECsCustom();
    });
}

void MusicPlayerScreen::ClickSetting()
{
    ClickFeedback::Sound();
    StopCollapReload();
    // The ad slots leave the list while the settings are open; the popup's callback brings them
    // back and hides the MRECs again.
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
    // The flag is the state the button has changed to, so true asks for sound.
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
