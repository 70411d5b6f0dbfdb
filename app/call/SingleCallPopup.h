#pragma once
#include "app/call/CallStep.h"
#include "app/data/CallVideoConfigItem.h"
#include "app/shell/PopupBase.h"
#include "engine/ui/UiRef.h"

class CallEndedStep;
class PhoneRingStep;
class VideoCallStep;

// The staged video call from a cartoon character, in three steps of its own: the phone rings,
// the caller's clip plays with the user's camera in an inset, the call has ended. The call list
// and the chat fill it (SetData, once the chosen clip is in the video store) and show it.
class SingleCallPopup : public PopupBase {
public:
    wp::UiRef<PhoneRingStep> _phoneRingStep;
    wp::UiRef<VideoCallStep> _videoCallStep;
    wp::UiRef<CallEndedStep> _callEndedStep;

    void OnInit(UIManager* uiManager) override;
    // Rings at once: mode Call, the ring step shown, the collapsible MREC's reload stopped.
    void OnShow() override;
    void OnHide() override;

    // Passes the caller's record to the three steps.
    void SetData(const CallVideoConfigItem& record);
    // Whether the video step shows the live camera (false: its placeholder).
    void SetShowRealCam(bool isReal);
    void ShowCallStep(CallStep step);
    // The step on screen while the popup shows.
    CallStep CurrentStep() const { return _currentStep; }

private:
    CallStep _currentStep { CallStep::PhoneRing };
};
