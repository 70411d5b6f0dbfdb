/*
 * Runs the last step of a call, from the hang-up sound to the way back out. A tap on close hides
 * the step and the popup, records that a call was made and goes through an interstitial;
 * AfterCloseAd then does the rest. Init must come first, since it connects the button and stores
 * the handlers used on closing.
 */
#include "app/call/CallEndedStep.h"

#include "app/ads/AdsManager.h"
#include "app/ads/RateUsPopup.h"
#include "app/call/CallAds.h"
#include "app/call/CallerDisplay.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/shell/FrameWorkUtility.h"
#include "app/shell/ModeControl.h"
#include "app/shell/UIManager.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/AudioManager.h"

void CallEndedStep::Init(CallStepHandlers handlers)
{
    _handlers = std::move(handlers);
    if (!_btnClose)
        return;
    // Cleared first, so calling Init again does not leave two listeners on the button.
    _btnClose->onClick.RemoveAllListeners();
    Own(_btnClose->onClick.AddListener([this] { ClickClose(); }));
}

void CallEndedStep::SetData(const CallVideoConfigItem& record)
{
    CallerDisplay::Show(_imgAvatar.Get(), _imgBackground.Get(), _txtName.Get(), record);
}

void CallEndedStep::SetShow(bool isShow)
{
    _isShown = isShow;
    FrameWorkUtility::SetActive(_canvasGroup.Get(), isShow);
    if (!isShow) {
        AudioManager::Get().StopSound(ESound::hang_up_sound);
        return;
    }
    AudioManager::Get().PlaySound(ESound::hang_up_sound);
    if (auto* ads = AdsManager::Find())
        ads->ShowMRECsCustom();
}

void CallEndedStep::ClickClose()
{
    // A second tap on the way out (the popup is already hidden) must not count another call.
    if (!_isShown)
        return;
    // Clears _isShown before the popup is hidden, which is what makes the check above catch a
    // second tap.
    SetShow(false);
    if (_handlers.hidePopup)
        _handlers.hidePopup();
    // Saved the first time only; once the flag is set, later calls write nothing here.
    if (auto* user = DataManager::Get().GetData<UserData>(); user && !user->UserSaveData().IsDoneVideoCall) {
        user->UserSaveData().IsDoneVideoCall = true;
        user->SaveData();
    }
    AdsManager::AfterInterstitial("close_call", WhileAlive([this] { AfterCloseAd(); }));
}

void CallEndedStep::AfterCloseAd()
{
    if (auto* ads = AdsManager::Find())
        ads->SetDone();
    UIManager* ui = _handlers.ui;
    if (auto* modes = ModeControl::Find())
        modes->OnCallEnded(ui);
    auto& prefs = GetRuntime().Prefs();
    const int closed = prefs.GetInt(RateUsKey, 0) + 1;
    prefs.SetInt(RateUsKey, closed);
    prefs.Save();
    // Compared for equality, so the popup opens when a stored 2 becomes 3 and not again at 4.
    if (closed == RateUsAfterCalls && ui)
        ui->ShowPopup<RateUsPopup>();
}
