/*
 * Fills the scrolling list of callers and carries a tap, the random timer or a planned call
 * through to the call popup. These ways in meet in StartCall, which settles the camera permission
 * and possibly an interstitial; CheckVideoFile then gets the clip and ShowPopup fills and shows
 * the popup. _selectionPending is held across that asynchronous stretch and, with the popup's own
 * visibility, keeps a second call from starting. A path that has set the flag must end in
 * EndSelection, or no later call could begin. Work that finishes later is wrapped in WhileAlive
 * and looks up popups and services again.
 */
#include "app/call/CallScreen.h"

#include "app/ads/AdsManager.h"
#include "app/call/CallAds.h"
#include "app/call/CallScheduler.h"
#include "app/call/CallStarter.h"
#include "app/call/NoPermissionPopup.h"
#include "app/call/PermissionManager.h"
#include "app/call/ScheduleCallPopup.h"
#include "app/call/SingleCallPopup.h"
#include "app/data/CallVideoConfigSO.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/services/SettingsPopup.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/ModeControl.h"
#include "app/shell/UIManager.h"
#include "engine/platform/Localization.h"
#include "engine/platform/Toasts.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>

namespace {

CallVideoConfigSO* CallTable() { return DataManager::Get().GetConfig<CallVideoConfigSO>(); }

} // namespace

void CallScreen::OnInit(UIManager* uiManager)
{
    ScreenBase::OnInit(uiManager);
    if (_btnBack) {
        // Clearing first keeps a repeated OnInit from leaving two handlers on one button.
        _btnBack->onClick.RemoveAllListeners();
        Own(_btnBack->onClick.AddListener([this] { ClickBack(); }));
    }
    if (_btnSetting) {
        _btnSetting->onClick.RemoveAllListeners();
        Own(_btnSetting->onClick.AddListener([this] { ClickSetting(); }));
    }
    // The authored row is only a pattern, so it must not show as a caller; SetData activates the
    // copies.
    if (_cellItem && _cellItem->GetObject()->ActiveSelf())
        _cellItem->GetObject()->SetActive(false);
    LoadCallData();
}

void CallScreen::LoadCallData()
{
    _callCharacterList.clear();
    auto* table = CallTable();
    wp::Object* content = _contentTransform.Get();
    if (!table || !content || !_cellTemplate) {
        wp::Log::Error("The call list has no caller table or no row template.");
        return;
    }
    for (size_t i = 0; i < table->DataList.size(); ++i) {
        wp::Object* copy = _cellTemplate.Clone(GetRuntime(), content);
        auto* row = copy ? copy->GetComponent<CallUIItem>() : nullptr;
        if (!row)
            break;
        row->SetData(
            &table->DataList[i], WhileAlive([this](CallUIItem* item) { ClickCallCharacter(item); }),
            WhileAlive([this](CallUIItem* item) { ClickUnlockAdsCharacter(item); }));
        row->SetScheduleAction(WhileAlive([this](CallUIItem* item) { ClickScheduleCharacter(item); }));
        _callCharacterList.push_back(row);
        // i counts from zero, so slots follow the rows at 2, 5, 8: seven callers get two slots.
        // They stay inactive until ShowNative(true).
        if ((i + 1) % 3 == 0 && _nativeItem) {
            if (wp::Object* slot = _nativeItem.Clone(GetRuntime(), content)) {
                slot->SetActive(false);
                nativeAdsList.push_back(slot);
            }
        }
    }
}

void CallScreen::OnShow()
{
    ScreenBase::OnShow();
    ResetScrollRect();
    RefreshUI();
    if (auto* ads = AdsManager::Find())
        ads->ShowMRECsCustom();
    ShowNative(true);
}

void CallScreen::OnHide()
{
    ScreenBase::OnHide();
    ShowNative(false);
}

void CallScreen::RefreshUI()
{
    // The rows settle their locks before the marks are drawn, because RefreshCallMarks skips a row
    // whose lock shows.
    for (auto* row : _callCharacterList)
        row->Refresh();
    RefreshCallMarks();
}

void CallScreen::RefreshCallMarks()
{
    auto* scheduler = CallScheduler::Find();
    for (auto* row : _callCharacterList) {
        // ShowLock has already cleared the marks of a locked row, so there is nothing to draw on
        // it.
        if (!row->Data() || row->IsLockShown())
            continue;
        const int index = row->Data()->Index;
        std::optional<std::string> time;
        if (auto at = scheduler ? scheduler->ScheduledAt(index) : std::nullopt)
            time = CallScheduler::ClockText(*at);
        // Without a scheduler this passes no time and no missed call, which clears old marks.
        row->ShowScheduled(time, scheduler && scheduler->HasMissed(index));
    }
}

void CallScreen::ResetScrollRect()
{
    if (_scrollRect)
        _scrollRect->SetVerticalNormalizedPosition(1);
}

void CallScreen::ShowNative(bool isShow)
{
    for (auto* slot : nativeAdsList)
        slot->SetActive(isShow);
}

void CallScreen::ClickBack()
{
    ClickFeedback::Play();
    // The list stays up until the ad step is over; only then is it hidden and the home screen
    // shown.
    AdsManager::AfterInterstitial("call_back_home", WhileAlive([this] {
        OnHide();
        _uiManager->ShowHomeScreen();
    }));
}

void CallScreen::ClickSetting()
{
    ClickFeedback::Play();
    ShowNative(false);
    auto* settings = _uiManager->ShowPopup<SettingsPopup>();
    if (!settings)
        return;
    settings->SubscribeCallback(WhileAlive([this] {
        if (auto* ads = AdsManager::Find())
            ads->ShowMRECsCustom();
        ShowNative(true);
    }));
}

void CallScreen::ClickCallCharacter(CallUIItem* row)
{
    if (!row || !row->Data())
        return;
    ClickFeedback::Play();
    // A tap that cannot start a call leaves the ad slots where they are.
    if (CallUnderWay())
        return;
    ShowNative(false);
    if (auto* scheduler = CallScheduler::Find()) {
        // Calling the person back settles the missed call, so its mark goes at once, whatever
        // becomes of this call.
        scheduler->ClearMissed(row->Data()->Index);
        RefreshCallMarks();
    }
    HandleClickCallCharacter(*row->Data());
}

void CallScreen::ClickScheduleCharacter(CallUIItem* row)
{
    auto* scheduler = CallScheduler::Find();
    // The clock is hidden on a locked row; the lock is tested again here from the stored data, not
    // from what the row shows.
    if (!row || !row->Data() || !scheduler || CallUIItem::IsLocked(*row->Data()))
        return;
    ClickFeedback::Play();
    auto* chooser = _uiManager->ShowPopup<ScheduleCallPopup>();
    if (!chooser)
        return;
    // Hidden only once the chooser is known to exist, so a missing popup leaves the slots in
    // place.
    ShowNative(false);
    // The actions run later, when the list may have been rebuilt, so they keep a copy of the
    // record and not the row.
    const CallVideoConfigItem record = *row->Data();
    ScheduleCallPopup::Actions actions;
    actions.choose = WhileAlive([this, record](wp::DateTime at) {
        if (auto* scheduler = CallScheduler::Find())
            scheduler->Schedule(record, at);
        RefreshCallMarks();
    });
    actions.cancelCall = WhileAlive([this, record] {
        if (auto* scheduler = CallScheduler::Find())
            scheduler->Cancel(record);
        RefreshCallMarks();
    });
    // The list may have been hidden while the chooser was open; its slots must not come back over
    // another screen.
    actions.closed = WhileAlive([this] {
        if (IsShowing())
            ShowNative(true);
    });
    // Passing the time already planned, if there is one, lets the chooser offer to cancel it.
    chooser->SetData(record.Name, scheduler->ScheduledAt(record.Index), GetRuntime().Now(), std::move(actions));
}

void CallScreen::ClickUnlockAdsCharacter(CallUIItem* row)
{
    if (!row || !row->Data())
        return;
    ClickFeedback::Play();
    const int index = row->Data()->Index;
    // The row may be gone by the time the ad is watched; the unlock still counts.
    auto unlockRow = row->WhileAlive([row] { row->Unlock(); });
    // Only the index is kept while the ad runs. The unlock is stored first, then the record is
    // looked up afresh and the call started, and last the row, if it still exists, drops its lock.
    CallAds::AfterReward(WhileAlive([this, index, unlockRow] {
        if (auto* user = DataManager::Get().GetData<UserData>())
            user->UnlockCallCharacter(index);
        if (auto* record = TableRecord(index))
            HandleClickCallCharacter(*record);
        unlockRow();
    }));
}

void CallScreen::HandleClickCallCharacter(const CallVideoConfigItem& record) { StartCall(record, true); }

// Four cases: camera granted without an ad goes straight to the clip; granted with an ad waits for
// it; not granted but still askable requests it and fetches the clip meanwhile; refused for good
// ends in NoPermissionPopup. withInterstitial therefore matters only when the camera is already
// granted.
void CallScreen::StartCall(const CallVideoConfigItem& record, bool withInterstitial)
{
    auto* popup = _uiManager->GetPopup<SingleCallPopup>();
    if (!popup) {
        wp::Log::Info("Invalid popup SingleCallPopup");
        return;
    }
    if (CallUnderWay()) {
        wp::Log::Info("A call is already on its way; {} does not call now", record.Name);
        return;
    }
    auto* permission = &PermissionManager::Get();
    if (permission->HasPermissionCamera() && !withInterstitial) {
        popup->SetShowRealCam(true);
        CheckVideoFile(record);
        return;
    }
    if (permission->HasPermissionCamera()) {
        // Set before the ad, since the clip step starts only after it; a second tap or a planned
        // call in between must find this one under way.
        _selectionPending = true;
        AdsManager::AfterInterstitial("select_char", WhileAlive([this, record] {
            auto* popup = _uiManager->GetPopup<SingleCallPopup>();
            if (!popup) {
                EndSelection(true);
                return;
            }
            popup->SetShowRealCam(true);
            CheckVideoFile(record);
        }));
        return;
    }
    if (permission->StillCanRequest()) {
        _selectionPending = true;
        permission->RequestCameraPermission();
        // Normally false: the system dialog is still open. The video step switches to the live
        // camera once the answer comes.
        popup->SetShowRealCam(permission->HasPermissionCamera());
        CheckVideoFile(record);
        return;
    }
    // The pending flag has not been set on this path, so there is no selection to end.
    popup->SetShowRealCam(false);
    if (auto* refusal = _uiManager->ShowPopup<NoPermissionPopup>())
        refusal->SetCallbackEvent([] { PermissionManager::Get().OpenAppSettings(); }, nullptr);
    // No call comes, so the list keeps its ad slots.
    if (IsShowing())
        ShowNative(true);
}

void CallScreen::CheckVideoFile(CallVideoConfigItem record)
{
    // The path without an ad arrives here with the flag still clear; on the others this repeats it
    // harmlessly.
    _selectionPending = true;
    CallVideoConfigItem* stored = TableRecord(record.Index);
    // record is moved into FetchClip below, and the order in which arguments are evaluated is not
    // fixed, so the callbacks read from this copy.
    const CallVideoConfigItem caller = record;
    // The chosen row says it is connecting until the clip is stored (at once when it already is).
    ShowConnecting(caller.Index, true);
    // The row must already say it is connecting: for a stored clip ready runs inside this call and
    // resets the caption. Marking the row afterwards would leave it connecting for good.
    CallStarter::FetchClip(std::move(record), stored,
        WhileAlive([this, index = caller.Index](const CallVideoConfigItem& ready) {
            ShowConnecting(index, false);
            ShowPopup(ready);
        }),
        WhileAlive([this, caller] {
            // A failed fetch releases the selection, so the same caller can be tried again at
            // once.
            ShowConnecting(caller.Index, false);
            ReportUnreachable(caller);
            EndSelection(true);
        }));
}

void CallScreen::ShowConnecting(int index, bool connecting)
{
    // Rows are matched by caller index and not by pointer, so a list rebuilt during the download
    // still gets its caption reset.
    for (auto* row : _callCharacterList)
        if (row && row->Data() && row->Data()->Index == index)
            row->ShowConnecting(connecting);
}

void CallScreen::ReportUnreachable(const CallVideoConfigItem& record)
{
    auto& services = GetRuntime().GetServices();
    auto* toasts = services.Find<wp::Toasts>();
    if (!toasts)
        return;
    // The English text serves only when there is no localization service.
    std::string text = "Could not reach {0}, try again";
    if (auto* localization = services.Find<wp::Localization>())
        text = localization->Translate("call_connect_failed");
    // The first {0}, three characters long, becomes the name; a translation without the mark is
    // shown unchanged.
    if (auto at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, record.Name);
    toasts->Show(text);
}

void CallScreen::ShowPopup(const CallVideoConfigItem& record)
{
    auto* popup = _uiManager->GetPopup<SingleCallPopup>();
    if (!popup) {
        EndSelection(true);
        return;
    }
    // The flag is released just before the popup shows, whose visibility then blocks further
    // calls. The slots stay hidden, since the call takes the screen.
    EndSelection(false);
    popup->SetData(record);
    popup->OnShow();
}

void CallScreen::EndSelection(bool showNative)
{
    _selectionPending = false;
    // A random or planned call can be set up while another screen is showing; the slots then stay
    // hidden.
    if (showNative && IsShowing())
        ShowNative(true);
}

// Neither test is enough alone: the flag covers the time from the tap to the popup, the popup's
// visibility the time after it.
bool CallScreen::CallUnderWay() const
{
    auto* popup = _uiManager->GetPopup<SingleCallPopup>();
    return _selectionPending || (popup && popup->IsShowing());
}

CallVideoConfigItem* CallScreen::TableRecord(int index) const
{
    auto* table = CallTable();
    return table ? table->GetData(index) : nullptr;
}

void CallScreen::TimerNewRandomCall()
{
    // Log readers look for this error-level progress line, marks and all.
    wp::Log::Error("=========================== TimerNewRandomCall");
    // Stopping the earlier wait first keeps at most one random call armed, and arming again starts
    // the full time over.
    StopRandomCall();
    _randomCallRoutine = StartRoutine(RandomCallWait());
}

void CallScreen::StopRandomCall() { _randomCallRoutine.Stop(); }

wp::Routine CallScreen::RandomCallWait()
{
    co_await wp::WaitSeconds(TIME_NEW_RANDOM_CALL);
    // The blocker is asked only when the wait ends: a popup open at 25 s puts the next look at 50
    // s, even if it closes at 26 s.
    if (const char* blocker = RandomCallBlocker()) {
        wp::Log::Info("The random call waits another turn: {}", blocker);
        TimerNewRandomCall();
        // The new wait is already running; going on would ring now despite the blocker.
        co_return;
    }
    StartNewRandomCall();
}

// The texts are literals, so the pointer stays valid for the log. The first match wins, which
// decides only the reason logged.
const char* CallScreen::RandomCallBlocker() const
{
    if (auto* modes = ModeControl::Find(); modes && modes->CurrentMode() == GameMode::AR)
        return "the AR view is open";
    if (_selectionPending)
        return "a call is being set up";
    if (CallAds::FullScreenAdShowing())
        return "a full-screen ad is up";
    // A showing popup of whatever name holds the call back; the name only selects the wording.
    for (auto& [name, view] : _uiManager->Popups())
        if (view && view->IsShowing())
            return name == "SingleCallPopup" ? "a call is on screen" : "a popup is open";
    return nullptr;
}

void CallScreen::StartNewRandomCall()
{
    auto* table = CallTable();
    if (!table || table->DataList.empty()) {
        wp::Log::Error("No caller for a random call: the call is abandoned");
        return;
    }
    // The pick indexes the list directly, so with 12 callers it must lie in 0 to 11; the empty
    // list has been turned away above.
    const int pick = GetRuntime().Rng().Range(0, static_cast<int>(table->DataList.size()));
    HandleClickCallCharacter(table->DataList[pick]);
}

// Only Ring::AsRandomCall gives the interstitial its chance; another value rings without it.
// StartCall still drops the call if one is under way, so ScheduledCallBlocker should be asked
// first.
void CallScreen::RingPlannedCall(const CallVideoConfigItem& record, Ring ring)
{
    RefreshCallMarks();
    StartCall(record, ring == Ring::AsRandomCall);
}

// Unlike RandomCallBlocker, this lets a planned call ring over the AR view and over popups other
// than the call popup, but not during a recording.
const char* CallScreen::ScheduledCallBlocker() const
{
    if (_selectionPending)
        return "a call is being set up";
    if (auto* popup = _uiManager->GetPopup<SingleCallPopup>(); popup && popup->IsShowing())
        return "a call is on screen";
    if (CallAds::FullScreenAdShowing())
        return "a full-screen ad is up";
    if (auto* mode = ModeControl::Find(); mode && mode->IsRecording())
        return "a recording is under way";
    return nullptr;
}

void CallScreen::OpenOnAnsweredCall()
{
    if (auto* intro = _uiManager->GetPopupNamed("IntroPopup"); intro && intro->IsShowing())
        intro->OnHide();
    if (auto* home = _uiManager->GetScreenNamed(UIManager::HomeScreenName); home && home->IsShowing())
        home->OnHide();
    // A list already on screen is left alone, since OnShow would scroll it back and ask for its
    // ads again.
    if (!IsShowing())
        OnShow();
}
