#pragma once
#include "app/shell/GameMode.h"

class UIManager;

// What a mode asks of the home above it: the running mode, the AR model, leaving a mode, the end
// of a call. The home's controller (GameController) provides itself as this service, so the
// modes never include the home; in a scene without one, Find() is null and a request does nothing.
class ModeControl {
public:
    virtual GameMode CurrentMode() const = 0;
    virtual void SetCurrentMode(GameMode mode) = 0;
    // The AR model and its camera picture on or off.
    virtual void SetActiveARMode(bool isShow) = 0;
    // Stops what the running mode plays (the sound board's sound, the AR session) and sets no mode.
    virtual void LeaveRunningMode() = 0;
    // A finished call arms the chat list's and the call list's timers again (views of ui).
    virtual void OnCallEnded(UIManager* ui) = 0;
    // Whether the AR mode is filming (nothing may take the screen from a recording).
    virtual bool IsRecording() const = 0;

    // The home's controller of the current runtime, or null.
    static ModeControl* Find();

protected:
    ~ModeControl() = default;
};
