/*
 * Runs the ringing screen until the user answers or declines. Init takes the handlers and binds
 * the buttons, SetData fills in the caller, and SetShow starts or stops the slides, the pulses and
 * the ringtone. The clicks leave the step through the showStep handler; they do not end the
 * ringtone or the pulses themselves, SetShow(false) does.
 */
#include "app/call/PhoneRingStep.h"

#include "app/ads/AdsManager.h"
#include "app/ads/MRECCollapManager.h"
#include "app/call/FlashManager.h"
#include "app/call/CallerDisplay.h"
#include "app/shell/VibrationManager.h"
#include "app/shell/FrameWorkUtility.h"
#include "app/shell/UIManager.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "framework/AudioManager.h"

namespace {

void PlaceButton(wp::Button* button, float x)
{
    if (!button)
        return;
    wp::Object* object = button->GetObject();
    // A slide still running would go on moving the button after it has been placed, so it is ended
    // first.
    wp::KillTweens(object);
    object->GetTransform().anchoredPosition = { x, PhoneRingStep::kButtonY };
}

} // namespace

void PhoneRingStep::Init(CallStepHandlers handlers)
{
    _handlers = std::move(handlers);
    auto bind = [this](wp::Button* button, void (PhoneRingStep::*handler)()) {
        if (!button)
            return;
        button->onClick.RemoveAllListeners();
        // The connection is owned: the handler never outlives this step.
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_btnDecline.Get(), &PhoneRingStep::ClickDecline);
    bind(_btnAccept.Get(), &PhoneRingStep::ClickAccept);
}

void PhoneRingStep::SetData(const CallVideoConfigItem& record)
{
    CallerDisplay::Show(_imgAvatar.Get(), _imgBackground.Get(), _txtName.Get(), record);
}

void PhoneRingStep::SetShow(bool isShow)
{
    _isShown = isShow;
    FrameWorkUtility::SetActive(_canvasGroup.Get(), isShow);
    // Done on hiding as well as on showing, so each showing starts from the sides: decline slides
    // from -1000 to -230 and accept from 1000 to 230.
    PlaceButton(_btnDecline.Get(), -kButtonStartX);
    PlaceButton(_btnAccept.Get(), kButtonStartX);
    if (isShow) {
        if (_btnDecline)
            wp::DOAnchorPosX(_btnDecline->GetObject(), -kButtonRestX, kSlideSeconds);
        if (_btnAccept)
            wp::DOAnchorPosX(_btnAccept->GetObject(), kButtonRestX, kSlideSeconds);
        if (auto* ads = AdsManager::Find())
            ads->ShowMRECsCenter();
    }
    // Stopped on both paths: a second SetShow(true) then replaces the pulse routine instead of
    // running two at once.
    _vibrateFlashRoutine.Stop();
    if (!isShow) {
        AudioManager::Get().StopSound(ESound::Old_phone_ringtone);
        return;
    }
    _vibrateFlashRoutine = StartRoutine(IEVibrateAndFlash());
    if (_handlers.ringing)
        _handlers.ringing();
    AudioManager::Get().PlaySound(ESound::Old_phone_ringtone, { .loop = Loop::Yes });
}

wp::Routine PhoneRingStep::IEVibrateAndFlash()
{
    // The loop has no end of its own; it runs until SetShow stops its handle. The first pulse
    // comes at once, and each 0.5 s flash is due off well before the next one.
    while (true) {
        VibrationManager::Get().Haptic(EHapticType::Success);
        FlashManager::Get().Flash(kFlashSeconds);
        co_await wp::WaitSeconds(kPulseSeconds);
    }
}

void PhoneRingStep::ClickDecline()
{
    AudioManager::Get().PlaySound(ESound::end_call);
    // Without a showStep handler the click only plays its sound, and declined is not called
    // either. Otherwise declined runs after the ended step has been asked for.
    if (!_handlers.showStep)
        return;
    _handlers.showStep(CallStep::CallEnded);
    if (_handlers.declined)
        _handlers.declined();
}

void PhoneRingStep::ClickAccept()
{
    AudioManager::Get().PlaySound(ESound::click);
    if (!_handlers.showStep)
        return;
    // The ringing screen's MREC sits in the middle of the screen, over the caller's face once
    // the clip plays; the collapsible MREC takes its turn instead.
    if (auto* ads = AdsManager::Find())
        ads->HideMRECs();
    _handlers.showStep(CallStep::VideoCall);
    MRECCollapManager::Get().ShowCollap();
}
