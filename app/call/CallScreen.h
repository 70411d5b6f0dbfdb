#pragma once
#include "app/call/CallListControl.h"
#include "app/call/CallUIItem.h"
#include "app/data/CallVideoConfigItem.h"
#include "app/shell/ScreenBase.h"
#include "engine/core/Routine.h"
#include "engine/ui/Template.h"
#include "engine/ui/UiRef.h"

#include <string>
#include <vector>

namespace wp {
class Button;
class Object;
class ScrollRect;
} // namespace wp

class SingleCallPopup;

// The call list: one row per caller of the call table, a native ad slot after every third row.
// A tap on a row starts a staged video call: the camera permission is settled, an interstitial
// gets its chance, the chosen clip is fetched into the video store when missing, and the call
// popup is filled and rings. Locked callers are unlocked for good by a rewarded ad.
//
// The same entry point serves the random incoming call: 25 s of game time after it is armed, a
// random caller rings whichever screen is up. It waits again instead while the user is in the AR
// view, in a call, watching a full-screen ad, looking at a popup or starting another call.
class CallScreen : public ScreenBase, public CallListControl {
public:
    static constexpr float TIME_NEW_RANDOM_CALL = 25;

    wp::UiRef<wp::Button> _btnBack;
    wp::UiRef<wp::Button> _btnSetting;
    wp::UiRef<wp::ScrollRect> _scrollRect;
    // The row as authored (hidden) and the factory its copies are made from.
    wp::UiRef<CallUIItem> _cellItem;
    wp::Template _cellTemplate;
    wp::UiRef<wp::Object> _contentTransform;
    // Raw: rows this view clones under its own list; they go only with it or its next rebuild.
    std::vector<CallUIItem*> _callCharacterList;
    // Raw: ad slots this view clones under its own list; they go only with it.
    std::vector<wp::Object*> nativeAdsList;
    // The native ad slot's factory.
    wp::Template _nativeItem;

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;
    void OnHide() override;

    void LoadCallData();
    void RefreshUI();
    void ResetScrollRect();
    void ShowNative(bool isShow) override;

    void ClickBack();
    void ClickSetting();
    void ClickCallCharacter(CallUIItem* row);
    void ClickUnlockAdsCharacter(CallUIItem* row);
    // The clock of a row: the chooser of a time, or with a call planned, the offer to cancel it.
    void ClickScheduleCharacter(CallUIItem* row);
    // Starts a call with this caller; ignored while another selection is on its way or a call
    // is on screen.
    void HandleClickCallCharacter(const CallVideoConfigItem& record);
    void CheckVideoFile(CallVideoConfigItem record);

    void TimerNewRandomCall();
    void StopRandomCall() override;
    void StartNewRandomCall();
    bool IsRandomCallArmed() const { return _randomCallRoutine.IsRunning(); }
    // A selection is between its tap and its popup (permission, ad, download).
    bool IsSelectionPending() const { return _selectionPending; }

    // CallListControl: the planned calls ring through the list.
    void RingPlannedCall(const CallVideoConfigItem& record, Ring ring) override;
    const char* ScheduledCallBlocker() const override;
    void OpenOnAnsweredCall() override;
    void RefreshCallMarks() override;

private:
    wp::Routine RandomCallWait();
    // Why a random call must wait for another turn now, or null when it may ring.
    const char* RandomCallBlocker() const;
    // A selection is on its way or the call popup is up: a new one would pick another clip for
    // the popup being prepared, or restart the call on screen.
    bool CallUnderWay() const;
    void EndSelection(bool showNative);
    CallVideoConfigItem* TableRecord(int index) const;
    void ShowPopup(const CallVideoConfigItem& record);
    void StartCall(const CallVideoConfigItem& record, bool withInterstitial);
    // The chosen row says it is connecting while the clip downloads.
    void ShowConnecting(int index, bool connecting);
    // The clip could not be fetched: the user is told, with a way forward.
    void ReportUnreachable(const CallVideoConfigItem& record);

    wp::RoutineHandle _randomCallRoutine;
    bool _selectionPending { false };
};
