#include "app/call/CallScreen.h"

#include "app/ads/AdsManager.h"
#include "app/call/CallAds.h"
#include "app/call/NoPermissionPopup.h"
#include "app/call/PermissionManager.h"
#include "app/call/SingleCallPopup.h"
#include "app/data/CallVideoConfigSO.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/services/SettingsPopup.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/GameController.h"
#include "app/shell/HomeScreen.h"
#include "app/shell/UIManager.h"
#include "app/video/DownloadManager.h"
#include "engine/platform/Localization.h"
#include "engine/platform/Toasts.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>

namespace {

CallVideoConfigSO* CallTable() { return DataManager::EnsureInstance()->GetConfig<CallVideoConfigSO>(); }

} // namespace

void CallScreen::OnInit(UIManager* uiManager)
{
    ScreenBase::OnInit(uiManager);
    if (_btnBack) {
        _btnBack->onClick.RemoveAllListeners();
        Own(_btnBack->onClick.AddListener([this] { ClickBack(); }));
    }
    if (_btnSetting) {
        _btnSetting->onClick.RemoveAllListeners();
        Own(_btnSetting->onClick.AddListener([this] { ClickSetting(); }));
    }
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
        _callCharacterList.push_back(row);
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
    if (AdsManager::instance)
        AdsManager::instance->ShowMRECsCustom();
    ShowNative(true);
}

void CallScreen::OnHide()
{
    ScreenBase::OnHide();
    ShowNative(false);
}

void CallScreen::RefreshUI()
{
    for (auto* row : _callCharacterList)
        row->Refresh();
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
    CallAds::AfterInterstitial("call_back_home", WhileAlive([this] {
        OnHide();
        _uiManager->ShowScreen<HomeScreen>();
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
        if (AdsManager::instance)
            AdsManager::instance->ShowMRECsCustom();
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
    HandleClickCallCharacter(*row->Data());
}

void CallScreen::ClickUnlockAdsCharacter(CallUIItem* row)
{
    if (!row || !row->Data())
        return;
    ClickFeedback::Play();
    const int index = row->Data()->Index;
    // The row may be gone by the time the ad is watched; the unlock still counts.
    auto unlockRow = row->WhileAlive([row] { row->Unlock(); });
    CallAds::AfterReward(WhileAlive([this, index, unlockRow] {
        auto* user = DataManager::EnsureInstance()->GetData<UserData>();
        if (user) {
            auto& unlocked = user->UserSaveData().UnlockedCallCharacter;
            if (std::find(unlocked.begin(), unlocked.end(), index) == unlocked.end()) {
                unlocked.push_back(index);
                user->SaveData();
            }
        }
        if (auto* record = TableRecord(index))
            HandleClickCallCharacter(*record);
        unlockRow();
    }));
}

void CallScreen::HandleClickCallCharacter(const CallVideoConfigItem& record)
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
    auto* permission = PermissionManager::EnsureInstance();
    if (permission->HasPermissionCamera()) {
        _selectionPending = true;
        CallAds::AfterInterstitial("select_char", WhileAlive([this, record] {
            auto* popup = _uiManager->GetPopup<SingleCallPopup>();
            if (!popup) {
                EndSelection(true);
                return;
            }
            popup->SetShowRealCam(true);
            CheckVideoFile(popup, record);
        }));
        return;
    }
    if (permission->StillCanRequest()) {
        _selectionPending = true;
        permission->RequestCameraPermission();
        // Normally false: the system dialog is still open. The video step switches to the live
        // camera once the answer comes.
        popup->SetShowRealCam(permission->HasPermissionCamera());
        CheckVideoFile(popup, record);
        return;
    }
    popup->SetShowRealCam(false);
    if (auto* refusal = _uiManager->ShowPopup<NoPermissionPopup>())
        refusal->SetCallbackEvent([] { PermissionManager::EnsureInstance()->OpenAppSettings(); }, nullptr);
    // No call comes, so the list keeps its ad slots.
    if (IsShowing())
        ShowNative(true);
}

void CallScreen::CheckVideoFile(SingleCallPopup* popup, CallVideoConfigItem record)
{
    if (record.ClipName.empty()) {
        wp::Log::Error("Caller {} has no clip: the call is abandoned", record.Name);
        EndSelection(true);
        return;
    }
    _selectionPending = true;
    const std::string clip = record.GetRandomClipName();
    record.CurrentClipName = clip;
    if (auto* stored = TableRecord(record.Index))
        stored->CurrentClipName = clip;

    auto* store = DownloadManager::EnsureInstance();
    if (store->IsFileExist(clip)) {
        ShowPopup(popup, record);
        return;
    }
    // The clip travels with the callback, so nothing that happens meanwhile can swap it.
    ShowConnecting(record.Index, true);
    store->DownloadFile(clip, WhileAlive([this, record, clip](bool ok) {
        ShowConnecting(record.Index, false);
        if (!ok) {
            wp::Log::Error("Download {} failed", clip);
            ReportUnreachable(record);
            EndSelection(true);
            return;
        }
        auto* popup = _uiManager->GetPopup<SingleCallPopup>();
        if (popup && DownloadManager::EnsureInstance()->IsFileExist(clip)) {
            ShowPopup(popup, record);
        } else {
            ReportUnreachable(record);
            EndSelection(true);
        }
    }));
}

void CallScreen::ShowConnecting(int index, bool connecting)
{
    for (auto* row : _callCharacterList)
        if (row && row->Data() && row->Data()->Index == index)
            row->ShowConnecting(connecting);
}

void CallScreen::ReportUnreachable(const CallVideoConfigItem& record)
{
    auto& services = GetRuntime().GetServices();
    auto* toasts = services.Get<wp::Toasts>();
    if (!toasts)
        return;
    std::string text = "Could not reach {0}, try again";
    if (auto* localization = services.Get<wp::Localization>())
        text = localization->Translate("call_connect_failed");
    if (auto at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, record.Name);
    toasts->Show(text);
}

void CallScreen::ShowPopup(SingleCallPopup* popup, const CallVideoConfigItem& record)
{
    EndSelection(false);
    popup->SetData(record);
    popup->OnShow();
}

void CallScreen::EndSelection(bool showNative)
{
    _selectionPending = false;
    if (showNative && IsShowing())
        ShowNative(true);
}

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
    wp::Log::Error("=========================== TimerNewRandomCall");
    StopRandomCall();
    _randomCallRoutine = StartRoutine(RandomCallWait());
}

void CallScreen::StopRandomCall() { _randomCallRoutine.Stop(); }

wp::Routine CallScreen::RandomCallWait()
{
    co_await wp::WaitSeconds(TIME_NEW_RANDOM_CALL);
    if (const char* blocker = RandomCallBlocker()) {
        wp::Log::Info("The random call waits another turn: {}", blocker);
        TimerNewRandomCall();
        co_return;
    }
    StartNewRandomCall();
}

const char* CallScreen::RandomCallBlocker() const
{
    if (auto* controller = GameController::Find(); controller && controller->CurrentMode() == GameMode::AR)
        return "the AR view is open";
    if (_selectionPending)
        return "a call is being set up";
    if (CallAds::FullScreenAdShowing())
        return "a full-screen ad is up";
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
    const int pick = GetRuntime().Rng().Range(0, static_cast<int>(table->DataList.size()));
    HandleClickCallCharacter(table->DataList[pick]);
}
