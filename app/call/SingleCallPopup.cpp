/*
 * Runs the stages of one video call by passing the same calls on to three step components and
 * keeping a single one shown. OnInit gives each step callbacks into this popup, so a step can move
 * the call on or close it without knowing the others. A missing step is skipped.
 */
#include "app/call/SingleCallPopup.h"

#include "app/ads/MRECCollapManager.h"
#include "app/call/CallEndedStep.h"
#include "app/call/CallListControl.h"
#include "app/call/PhoneRingStep.h"
#include "app/call/VideoCallStep.h"
#include "app/shell/ModeControl.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

void SingleCallPopup::OnInit(UIManager* uiManager)
{
    PopupBase::OnInit(uiManager);
    const CallStepHandlers handlers {
        .ui = uiManager,
        .showStep = [this](CallStep step) { ShowCallStep(step); },
        .hidePopup = [this] { OnHide(); },
        .ringing = [this] {
            // The call list is looked up when the callback runs, not in OnInit, so it may appear
            // later or be absent.
            if (auto* calls = CallListControl::Of(GetUIManager()))
                calls->StopRandomCall();
        },
        .declined = [this] {
            if (auto* calls = CallListControl::Of(GetUIManager()))
                calls->ShowNative(true);
        },
    };
    if (_phoneRingStep)
        _phoneRingStep->Init(handlers);
    if (_videoCallStep)
        _videoCallStep->Init(handlers);
    if (_callEndedStep)
        _callEndedStep->Init(handlers);
}

void SingleCallPopup::SetData(const CallVideoConfigItem& record)
{
    if (_phoneRingStep)
        _phoneRingStep->SetData(record);
    // The video step hands the clip to its player here, so this has to come before
    // ShowCallStep(VideoCall), which starts playback.
    if (_videoCallStep)
        _videoCallStep->SetData(record);
    if (_callEndedStep)
        _callEndedStep->SetData(record);
}

void SingleCallPopup::SetShowRealCam(bool isReal)
{
    wp::Log::Info("===dev log set show real cam {}", isReal ? "True" : "False");
    if (_videoCallStep)
        _videoCallStep->SetShowRealCam(isReal);
}

void SingleCallPopup::OnShow()
{
    // Over any popup that is up (a call may come in over the settings, say).
    GetObject()->SetAsLastSibling();
    PopupBase::OnShow();
    if (auto* modes = ModeControl::Find())
        modes->SetCurrentMode(GameMode::Call);
    // This also hides the video step. As that step was not showing, it only stops its clip and
    // keeps it ready for an accepted call.
    ShowCallStep(CallStep::PhoneRing);
    MRECCollapManager::Get().StopReloadCollap();
}

void SingleCallPopup::OnHide()
{
    PopupBase::OnHide();
    // A declined or finished call leaves nothing decoding behind the other screens.
    if (_videoCallStep)
        _videoCallStep->ReleaseVideo();
}

// All steps are told, including those that stay hidden: leaving the video step this way is what
// stops its camera and releases the clip.
void SingleCallPopup::ShowCallStep(CallStep step)
{
    _currentStep = step;
    if (_phoneRingStep)
        _phoneRingStep->SetShow(step == CallStep::PhoneRing);
    if (_videoCallStep)
        _videoCallStep->SetShow(step == CallStep::VideoCall);
    if (_callEndedStep)
        _callEndedStep->SetShow(step == CallStep::CallEnded);
}
