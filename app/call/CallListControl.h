#pragma once

class CallVideoConfigItem;
class UIManager;

// What the parts of a call ask of the call list above them (CallScreen): the ringing popup stops
// the list's random call and, when declined, brings its native ad back; the planned calls ring
// through it. The parts find the list by its registry name, made on first use as every view is,
// so they never include it.
class CallListControl {
public:
    // The call list's registry name (the full name of its class).
    static constexpr const char* ViewName = "CallScreen";

    // How a planned call that fell due rings: exactly as the random call (the "select_char"
    // interstitial included), or straight away once the person answered its notification.
    enum class Ring { AsRandomCall, Answered };

    virtual void StopRandomCall() = 0;
    virtual void ShowNative(bool isShow) = 0;
    virtual void RingPlannedCall(const CallVideoConfigItem& record, Ring ring) = 0;
    // Why a planned call must wait now (a call, a full-screen ad or a recording), or null.
    virtual const char* ScheduledCallBlocker() const = 0;
    // The app was started by answering a call's notification: the list instead of the intro.
    virtual void OpenOnAnsweredCall() = 0;
    // The clock and missed-call marks of every row, from the plan.
    virtual void RefreshCallMarks() = 0;

    // The call list of ui, made when it is not yet; null without a ui or a list template.
    static CallListControl* Of(UIManager* ui);

protected:
    ~CallListControl() = default;
};
