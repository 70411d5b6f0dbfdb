#pragma once
#include <functional>

class UIManager;

// The three views of the call popup, one shown at a time.
enum class CallStep {
    PhoneRing = 1,
    VideoCall = 2,
    CallEnded = 3,
};

// What a step asks of the call popup that holds it, given by the popup at its start (a step
// without them, never started by a popup, changes no step).
struct CallStepHandlers {
    UIManager* ui { nullptr };
    // Shows another step of the popup.
    std::function<void(CallStep)> showStep;
    // Hides the whole popup.
    std::function<void()> hidePopup;
    // The phone rings: the call list's random call is not to ring over it.
    std::function<void()> ringing;
    // The call was declined: the call list brings its native ad back.
    std::function<void()> declined;
};
