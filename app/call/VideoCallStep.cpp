#include "app/call/VideoCallStep.h"

#include "app/ads/MRECCollapManager.h"
#include "app/call/PermissionManager.h"
#include "app/shell/FrameWorkUtility.h"
#include "app/video/VideoController.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/CameraService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "framework/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

void VideoCallStep::Init(CallStepHandlers handlers)
{
    _handlers = std::move(handlers);
    auto bind = [this](wp::Button* button, void (VideoCallStep::*handler)()) {
        if (!button)
            return;
        button->onClick.RemoveAllListeners();
        // The connection is owned: the handler never outlives this step.
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_btnCamOnOff.Get(), &VideoCallStep::ClickCamOnOff);
    bind(_btnMicOnOff.Get(), &VideoCallStep::ClickMicOnOff);
    bind(_btnRotateCam.Get(), &VideoCallStep::ClickRotateCam);
    bind(_btnClose.Get(), &VideoCallStep::ClickClose);
    bind(_btnShowUI.Get(), &VideoCallStep::ClickShowUI);
}

// Call this before SetShow(true), which starts playback without naming a clip itself.
void VideoCallStep::SetData(const CallVideoConfigItem& record)
{
    wp::Log::Error("Set data {}", record.Name);
    _clipName = record.CurrentClipName;
    if (_videoController)
        _videoController->SetUrl(record.CurrentClipName);
}

void VideoCallStep::SetShow(bool isShow)
{
    wp::Log::Error("Set Show : {}", isShow ? "True" : "False");
    const bool wasShown = _isShown;
    _isShown = isShow;
    FrameWorkUtility::SetActive(_canvasGroup.Get(), isShow);
    if (!isShow) {
        // Before the call (while it rings) the clip stays ready to start at once; after it, the
        // decoder and its pictures go.
        if (_videoController && wasShown)
            _videoController->ReleaseVideo();
        else if (_videoController)
            _videoController->StopVideo();
        if (wasShown) {
            _showUIRoutine.Stop();
            // The user's camera is never left running behind the call.
            StopCamera();
        }
        return;
    }
    _isCamOff = false;
    _isMicOff = false;
    _webcamIndex = 1;
    wp::Log::Info("===dev log init cam on set show");
    InitCam();
    ClickShowUI();
    _longNextTimer = 0;
    _callTime = 0;
    _callStartTime = GetRuntime().GetTime().time;
    UpdateTimerText();
    if (_videoController)
        _videoController->PlayCurrent(WhileAlive([this] { EndCall(true); }));
    SetIconCam(true);
    SetIconMic(true);
}

void VideoCallStep::ReleaseVideo()
{
    if (_videoController)
        _videoController->ReleaseVideo();
}

void VideoCallStep::InitCam()
{
    if (!_showRealCam) {
        if (_camDisplay)
            _camDisplay->GetObject()->SetActive(false);
        if (_alternativeCamDisplay)
            _alternativeCamDisplay->SetActive(!_isCamOff);
        return;
    }
    if (_alternativeCamDisplay)
        _alternativeCamDisplay->SetActive(false);
    auto* cameras = GetRuntime().GetServices().Find<wp::CameraService>();
    std::vector<wp::CameraDevice> devices = cameras ? cameras->Devices() : std::vector<wp::CameraDevice> {};
    _webcamDevices.clear();
    for (auto& device : devices)
        _webcamDevices.push_back(device.name);
    if (_webcamDevices.empty())
        return;
    StopCamera();
    // The step starts on the second camera (the front one of a phone); a phone with one camera
    // uses that one.
    _webcamIndex = std::clamp(_webcamIndex, 0, static_cast<int>(_webcamDevices.size()) - 1);
    if (_isCamOff) {
        ShowInset(false);
        return;
    }
    _webcamTexture = cameras->Open(_webcamDevices[_webcamIndex]);
    if (!_webcamTexture) {
        // Opening failed (the device said why in the log): the placeholder stands in.
        ShowInset(false);
        if (_alternativeCamDisplay)
            _alternativeCamDisplay->SetActive(true);
        return;
    }
    if (_camDisplay)
        _camDisplay->SetTexture(_webcamTexture);
    ShowInset(true);
    FitInset();
}

// Scales the picture by the larger of the two ratios, so it covers the frame without distortion. A
// 640x480 picture at 90 degrees stands 480x640; in a 240x360 frame the ratios are 0.5 and 0.5625,
// so it is sized 360x270 and, once turned, shows 270x360 with 15 clipped on the left and right.
void VideoCallStep::FitInset()
{
    if (!_camDisplay || !_webcamTexture)
        return;
    wp::Object* picture = _camDisplay->GetObject();
    wp::Object* frame = picture->Parent();
    if (!frame)
        return;
    auto& t = picture->GetTransform();
    const wp::Vec2 box = frame->GetTransform().sizeDelta;
    // The remainder keeps its sign in C++; adding 360 turns -90 into 270, so negative angles still
    // count as sideways.
    const int angle = ((_webcamTexture->RotationAngle() % 360) + 360) % 360;
    const bool sideways = angle == 90 || angle == 270;
    // At least 1, because a reported size of 0 would divide by zero below.
    float w = static_cast<float>(std::max(1, _webcamTexture->Width()));
    float h = static_cast<float>(std::max(1, _webcamTexture->Height()));
    // The picture covers the frame (the frame clips what sticks out), turned upright.
    const float shownW = sideways ? h : w;
    const float shownH = sideways ? w : h;
    const float scale = std::max(box.x / shownW, box.y / shownH);
    t.anchorMin = t.anchorMax = { 0.5f, 0.5f };
    t.pivot = { 0.5f, 0.5f };
    t.anchoredPosition = {};
    // The size is set along the picture's own axes, before the turn, so it takes w and h and not
    // the swapped pair.
    t.sizeDelta = { w * scale, h * scale };
    t.localEulerAngles = { 0, 0, static_cast<float>(-angle) };
    // Device 0 is shown mirrored, device 1 as it comes; rows that arrive bottom up are flipped.
    t.localScale = { _webcamIndex == 1 ? 1.f : -1.f, _webcamTexture->IsVerticallyMirrored() ? -1.f : 1.f, 1 };
}

void VideoCallStep::RotateCam()
{
    // A hidden inset means the camera is off, did not open or is replaced by the placeholder, so
    // there is nothing to switch.
    const bool insetShown = _camDisplay && _camDisplay->GetObject()->ActiveSelf();
    if (!insetShown || _webcamDevices.size() < 2)
        return;
    // Wraps round: with two devices, 1 goes to 0 and 0 back to 1.
    _webcamIndex = (_webcamIndex + 1) % static_cast<int>(_webcamDevices.size());
    wp::Log::Info("===dev log init cam on rotate cam");
    InitCam();
}

void VideoCallStep::SetIconCam(bool isOn)
{
    if (_iconCamOn)
        _iconCamOn->SetActive(isOn);
    if (_iconCamOff)
        _iconCamOff->SetActive(!isOn);
}

void VideoCallStep::SetIconMic(bool isOn)
{
    if (_iconMicOn)
        _iconMicOn->SetActive(isOn);
    if (_iconMicOff)
        _iconMicOff->SetActive(!isOn);
}

void VideoCallStep::ClickCamOnOff()
{
    _isCamOff = !_isCamOff;
    SetIconCam(!_isCamOff);
    if (_showRealCam) {
        // Off releases the camera; on opens it again.
        if (_isCamOff) {
            StopCamera();
            ShowInset(false);
        } else {
            InitCam();
        }
    } else if (_alternativeCamDisplay) {
        _alternativeCamDisplay->SetActive(!_isCamOff);
    }
    ClickShowUI();
}

void VideoCallStep::ClickMicOnOff()
{
    _isMicOff = !_isMicOff;
    SetIconMic(!_isMicOff);
    ClickShowUI();
}

void VideoCallStep::ClickRotateCam()
{
    ClickShowUI();
    if (_showRealCam)
        RotateCam();
}

void VideoCallStep::ClickClose() { EndCall(false); }

void VideoCallStep::EndCall(bool stopPlayer)
{
    if (!_isShown)
        return;
    if (stopPlayer && _videoController)
        _videoController->StopVideo();
    AudioManager::Get().PlaySound(ESound::end_call);
    MRECCollapManager::Get().StopReloadCollap();
    if (_handlers.showStep)
        _handlers.showStep(CallStep::CallEnded);
    else
        SetShow(false);
}

// Each touch restarts the countdown: stopping the old routine drops its pending fade-out and the
// disabling that follows.
void VideoCallStep::ClickShowUI()
{
    _showUIRoutine.Stop();
    _showUIRoutine = StartRoutine(IEShowUI());
}

wp::Routine VideoCallStep::IEShowUI()
{
    for (auto* image : _uiImageList) {
        // A fade-out begun by a stopped routine keeps running on its own and would fight the
        // fade-in.
        wp::KillTweens(image);
        // Being speed based, the 20 is alpha per second: from 0 to 1 takes 0.05 s, and a
        // half-faded control needs half that.
        wp::DOFade(image, 1, kFadeInSpeed).SetSpeedBased().SetEase(wp::Ease::Linear);
    }
    SetControlsClickable(true);
    co_await wp::WaitSeconds(kShowControlsSeconds);
    for (auto* image : _uiImageList)
        wp::DOFade(image, 0, kFadeOutSeconds);
    // Controls stay clickable while they fade, until 3 + 0.5 = 3.5 s after the last touch.
    co_await wp::WaitSeconds(kFadeOutSeconds);
    SetControlsClickable(false);
}

void VideoCallStep::SetControlsClickable(bool clickable)
{
    for (auto* button : _uiButtonList) {
        button->SetInteractable(clickable);
        // Hidden controls let a touch through to the show-controls area behind them.
        if (auto* target = button->GetObject()->GetComponent<wp::Graphic>())
            target->SetRaycastTarget(clickable);
    }
}

void VideoCallStep::Update()
{
    // Hidden, the step neither polls the permission nor opens the camera.
    if (!_isShown)
        return;
    const double now = GetRuntime().GetTime().time;
    if (now >= _longNextTimer) {
        _longNextTimer = now + kPermissionPollSeconds;
        if (!_showRealCam && PermissionManager::Get().HasPermissionCamera()) {
            _showRealCam = true;
            InitCam();
        } else if (_showRealCam && !_isCamOff && !_webcamTexture) {
            // No camera could be opened yet (none reported, or the device was busy): try again.
            InitCam();
        }
    }
    SyncInset();
    _callTime = static_cast<float>(now - _callStartTime);
    UpdateTimerText();
}

// Minutes do not roll over into hours: 125.4 s gives 02:05 and 3600 s gives 60:00. With the small
// allowance, 59.9995 s already reads 01:00.
void VideoCallStep::UpdateTimerText()
{
    // The clock is a sum of frame steps: a hair below a whole second still counts as that second.
    const double shown = _callTime + 1e-3;
    minutes = static_cast<int>(std::floor(shown / 60));
    sec = static_cast<int>(std::floor(std::fmod(shown, 60.0)));
    if (_txtTimer)
        _txtTimer->SetText(fmt::format("{:02d}:{:02d}", minutes, sec));
}

// Can run with no camera open, since hiding, switching off and OnDestroy may follow one another.
void VideoCallStep::StopCamera()
{
    if (_webcamTexture)
        _webcamTexture->Stop();
    _webcamTexture.reset();
    if (_camDisplay)
        _camDisplay->SetTexture(nullptr);
}

void VideoCallStep::SyncInset()
{
    const bool live = _webcamTexture != nullptr;
    if (live && _camDisplay && _camDisplay->GetObject()->ActiveSelf() == false)
        ShowInset(true);
    if (live && _alternativeCamDisplay && _alternativeCamDisplay->ActiveSelf())
        _alternativeCamDisplay->SetActive(false);
    if (live) {
        const std::array<int, 3> shape { _webcamTexture->Width(), _webcamTexture->Height(), _webcamTexture->RotationAngle() };
        if (shape != _fittedShape) {
            _fittedShape = shape;
            FitInset();
        }
    } else if (_camDisplay && _camDisplay->GetObject()->ActiveSelf()) {
        ShowInset(false);
    }
    // On while the inset shows a picture: the live camera, or the placeholder standing in for
    // it before the camera is allowed.
    const bool placeholder = _alternativeCamDisplay && _alternativeCamDisplay->ActiveSelf();
    const bool on = live || placeholder;
    // "Camera is off" lies under the pictures: a live camera whose first frames are still on
    // their way draws nothing yet, and the note must not show through it.
    wp::Object* frame = _camDisplay ? _camDisplay->GetObject()->Parent() : nullptr;
    if (wp::Object* note = frame ? frame->FindChild("CamOff") : nullptr; note && note->ActiveSelf() == on)
        note->SetActive(!on);
    if ((_iconCamOn && _iconCamOn->ActiveSelf() != on) || (_iconCamOff && _iconCamOff->ActiveSelf() == on))
        SetIconCam(on);
}

void VideoCallStep::ShowInset(bool show)
{
    if (_camDisplay)
        _camDisplay->GetObject()->SetActive(show);
}

void VideoCallStep::OnDestroy() { StopCamera(); }
