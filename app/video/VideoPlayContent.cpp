/*
 * Runs the controls of the feed's player: button clicks go to the video controller or to the
 * parent's handlers, and most of them also restart one routine that shows and later hides the
 * controls. Init must come first, since it stores the handlers and binds the buttons. The
 * routine's handle is the shared state that keeps a single hide countdown running.
 */
#include "app/video/VideoPlayContent.h"

#include "app/data/DataManager.h"
#include "app/data/ZezIzaVideoConfigSO.h"
#include "app/shell/VibrationManager.h"
#include "app/video/DownloadManager.h"
#include "app/video/VideoController.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"

#include <utility>


void VideoPlayContent::Init(Handlers handlers)
{
    _handlers = std::move(handlers);
    CheckDownloadVideoByURL();
    auto bind = [this](wp::Button* button, void (VideoPlayContent::*handler)()) {
        if (!button)
            return;
        // Clears the button first, so a second Init does not make one click run its handler twice.
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_btnBack.Get(), &VideoPlayContent::ClickBack);
    bind(_btnShowUI.Get(), &VideoPlayContent::ClickShowUI);
    bind(_btnPause.Get(), &VideoPlayContent::ClickPause);
    bind(_btnPlay.Get(), &VideoPlayContent::ClickPlay);
    bind(_btnNext.Get(), &VideoPlayContent::ClickNext);
    bind(_btnPrev.Get(), &VideoPlayContent::ClickPrev);
}

void VideoPlayContent::CheckDownloadVideoByURL()
{
    DataManager* data = DataManager::Find();
    auto* feed = data ? data->GetConfig<ZezIzaVideoConfigSO>() : nullptr;
    if (!feed)
        return;
    DownloadManager* store = &DownloadManager::Get();
    // A record with a LocalClip ships with the app and needs no fetch; the others are requested by
    // Name.
    for (const auto& record : feed->DataList)
        if (record.LocalClip.empty())
            store->CallDownloadVideo(record.Name);
}

// The argument names the button to show, not the state: true means the video is paused and play is
// offered.
void VideoPlayContent::ShowPlayButton(bool play)
{
    if (_btnPause)
        _btnPause->GetObject()->SetActive(!play);
    if (_btnPlay)
        _btnPlay->GetObject()->SetActive(play);
}

void VideoPlayContent::PlayVideo()
{
    ShowPlayButton(false);
    ClickShowUI();
    if (_videoController)
        _videoController->PlayCurrent([this] { ClickShowUI(); });
}

void VideoPlayContent::ClickShowUI()
{
    // Without this an older countdown would hide the controls early: after touches at 0 s and 2 s
    // they start to fade at 5 s, not at 3 s.
    StopRoutine(_showUIRoutine);
    _showUIRoutine = StartRoutine(IEShowUI());
}

wp::Routine VideoPlayContent::IEShowUI()
{
    for (wp::Image* image : _uiImageList) {
        // Stopping the routine does not end a fade-out it has begun, so that tween is killed
        // before the fade-in starts.
        wp::KillTweens(image);
        // Speed based, so 20 is alpha per second: from 0 to 1 takes 0.05 s, from 0.5 only 0.025 s.
        wp::DOFade(image, 1.f, kFadeInSpeed).SetSpeedBased().SetEase(wp::Ease::Linear);
    }
    for (wp::Button* button : _uiButtonList)
        button->SetInteractable(true);
    co_await wp::WaitSeconds(kShowSeconds);
    for (wp::Image* image : _uiImageList)
        wp::DOFade(image, 0.f, kFadeOutSeconds);
    co_await wp::WaitSeconds(kFadeOutSeconds);
    // Buttons stay clickable during the fade-out and go off 3.5 s after the touch. The view leaves
    // _btnShowUI out of this list, so a touch can still bring the controls back.
    for (wp::Button* button : _uiButtonList)
        button->SetInteractable(false);
}

void VideoPlayContent::ClickPause()
{
    if (_videoController)
        _videoController->PauseVideo();
    ShowPlayButton(true);
    ClickShowUI();
}

void VideoPlayContent::ClickPlay()
{
    if (_videoController)
        _videoController->ResumeVideo();
    ShowPlayButton(false);
    ClickShowUI();
}

void VideoPlayContent::ClickNext()
{
    if (_handlers.next)
        _handlers.next();
    ClickShowUI();
}

void VideoPlayContent::ClickPrev()
{
    if (_handlers.previous)
        _handlers.previous();
    ClickShowUI();
}

void VideoPlayContent::ClickBack()
{
    VibrationManager::Get().Haptic(EHapticType::LightImpact);
    if (_handlers.back)
        _handlers.back();
    // Back at the list, the clip's decoder and pictures go; the next clip opens its own.
    if (_videoController)
        _videoController->ReleaseVideo();
}
