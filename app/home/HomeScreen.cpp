/*
 * Reacts to the home screen's buttons and moves the user on to the chosen feature. Calls, chat, AR
 * and the sound board pass through an interstitial first and switch in its completion, while the
 * feed and the settings open directly. The current mode is not stored here but passed to the
 * controller. AR entry takes several steps, from the click through EnterArMode to OnArEntered, and
 * _isCheckAr spans them all.
 */
#include "app/home/HomeScreen.h"

#include "app/ads/AdsManager.h"
#include "app/ads/AppOpenAdManager.h"
#include "app/ads/MRECCollapManager.h"
#include "app/ads/NativeFullScreen.h"
#include "app/call/CallScreen.h"
#include "app/call/NoPermissionPopup.h"
#include "app/chat/ChatScreen.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/feed/CannotZezizaPopup.h"
#include "app/feed/ZezIzaScreen.h"
#include "app/home/HomeControl.h"
#include "app/record/RecordManager.h"
#include "app/services/SettingsPopup.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/UIManager.h"
#include "app/soundboard/MusicPlayerManager.h"
#include "engine/ui/Button.h"

#include <functional>
#include <memory>
#include <string>

namespace {

// Runs then() after the interstitial at this placement; at once when no ad manager runs.
void AfterInterstitial(const std::string& placement, bool canShowNative, std::function<void()> then)
{
    AdsManager::AfterInterstitial(placement, std::move(then), { .canShowNative = canShowNative });
}

} // namespace

void HomeScreen::OnInit(UIManager* uiManager)
{
    ScreenBase::OnInit(uiManager);
    auto bind = [this](wp::Button* button, void (HomeScreen::*handler)(), bool replace) {
        if (!button)
            return;
        // With replace set, running OnInit again still leaves one handler on the button. The sound
        // board button keeps whatever listeners it already has.
        if (replace)
            button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_btnSetting.Get(), &HomeScreen::ClickSetting, true);
    bind(_arButton.Get(), &HomeScreen::OnARButtonClicked, true);
    bind(_soundBoardButton.Get(), &HomeScreen::OnSoundBoardButtonClicked, false);
}

void HomeScreen::OnShow()
{
    // Coming back to the home screen ends the mode of the feature the user left.
    SetMode(GameMode::None);
    if (auto* ads = AdsManager::Find())
        ads->ShowMRECsCustom();
    ScreenBase::OnShow();
    // Worked out at each show, because the first video call may have been finished since the last
    // one.
    if (_goLockZezIza)
        _goLockZezIza->SetActive(!IsDoneVideoCall());
    if (_uiManager)
        _uiManager->ChangeCanvasCam(false);
}

void HomeScreen::ClickCall()
{
    ClickFeedback::Play();
    // The home screen is hidden only in the completion, so it stays in place until the ad step is
    // over. The callback uses this screen after a wait, which is why it is wrapped in WhileAlive.
    AfterInterstitial("select_call", true, WhileAlive([this] {
        OnHide();
        _uiManager->ShowScreen<CallScreen>();
    }));
}

void HomeScreen::ClickChat()
{
    ClickFeedback::Play();
    AfterInterstitial("select_chat", true, WhileAlive([this] {
        OnHide();
        _uiManager->ShowScreen<ChatScreen>();
    }));
}

void HomeScreen::ClickZezIza()
{
    ClickFeedback::Play();
    // The lock mark does not disable the button, so the condition is tested again on the click and
    // a popup answers instead of the feed.
    if (!IsDoneVideoCall()) {
        _uiManager->ShowPopup<CannotZezizaPopup>();
        return;
    }
    OnHide();
    _uiManager->ShowScreen<ZezIzaScreen>();
}

void HomeScreen::ClickSetting()
{
    if (_isCheckAr)
        return;
    ClickFeedback::Play();
    _uiManager->ShowPopup<SettingsPopup>();
}

void HomeScreen::OnARButtonClicked()
{
    if (_isCheckAr)
        return;
    // Set before the ad starts, so a second tap during the ad or the AR start is dropped by the
    // check above. OnArEntered clears it.
    _isCheckAr = true;
    ClickFeedback::Play();
    if (auto* ads = AdsManager::Find())
        ads->HideMRECs();
    AfterInterstitial("select_AR", false, WhileAlive([this] { EnterArMode(); }));
}

void HomeScreen::OnSoundBoardButtonClicked()
{
    if (_isCheckAr)
        return;
    ClickFeedback::Play();
    AfterInterstitial("sound_mode_click", true, WhileAlive([this] {
        OnHide();
        // The mode is set before the player opens, so LeaveRunningMode knows to pause it.
        SetMode(GameMode::MusicPlayer);
        if (auto* controller = Controller(); controller && controller->MusicPlayer())
            controller->MusicPlayer()->Show();
        NativeFullScreen::Get().ResgiterCloseAction([] {
            MRECCollapManager::Get().ShowCollap();
        });
    }));
}

void HomeScreen::EnterArMode()
{
    if (auto* ads = AdsManager::Find())
        ads->SetDone();
    SetMode(GameMode::AR);
    HomeControl* controller = Controller();
    RecordManager* record = controller ? controller->GetRecordManager() : nullptr;
    if (!record) {
        // A home scene without its AR owner cannot enter the mode; treat it as a refusal.
        OnArEntered(false);
        return;
    }
    // The result arrives through the callback, possibly after the user has answered a permission
    // request, so nothing may be placed after this call that relies on it.
    record->Show(WhileAlive([this](bool success) { OnArEntered(success); }));
}

// Both outcomes must end here: without the reset of _isCheckAr the AR, settings and sound board
// buttons would stay dead. The home screen gives way only on success; after a refusal it remains
// under the popup.
void HomeScreen::OnArEntered(bool success)
{
    _isCheckAr = false;
    if (_arButton)
        _arButton->SetInteractable(true);
    if (success)
        OnHide();
    else
        _uiManager->ShowPopup<NoPermissionPopup>();
    AppOpenAdManager::ResumeFromAds = false;
}

void HomeScreen::CheckTimerRandomText()
{
    // Missing user data counts as a tutorial not yet done, so no timer is armed.
    auto* user = DataManager::Get().GetData<UserData>();
    if (!user || !user->UserSaveData().IsDoneTutorialChat)
        return;
    // GetScreen and not ShowScreen: the timer is armed while the chat screen need not be the one
    // on view.
    if (auto* chat = _uiManager->GetScreen<ChatScreen>())
        chat->TimerSendNewChat();
}

void HomeScreen::CheckTimerRandomCall()
{
    if (!IsDoneVideoCall())
        return;
    if (auto* call = _uiManager->GetScreen<CallScreen>())
        call->TimerNewRandomCall();
}

HomeControl* HomeScreen::Controller() const { return _gameController; }

// Without a controller the change is dropped, so the screen can also be shown before one is
// attached.
void HomeScreen::SetMode(GameMode mode)
{
    if (auto* controller = Controller())
        controller->SetCurrentMode(mode);
}

bool HomeScreen::IsDoneVideoCall()
{
    auto* user = DataManager::Get().GetData<UserData>();
    return user && user->UserSaveData().IsDoneVideoCall;
}
