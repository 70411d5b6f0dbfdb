#pragma once
#include "engine/platform/PermissionService.h"

#include <functional>
#include <memory>
#include <vector>

namespace wp {

class Knobs;
class Runtime;

// The scripted phone's camera permission (AUTOMATION.md knobs):
// - `camera.permission` ("granted" / "denied", default "denied": a fresh install) is the state;
// - a request while denied opens the system dialog: a `permission_dialog` event with
//   `permission` "camera", answered after `camera.answer_delay` real seconds (default 1) as
//   `camera.answer` says ("allow" default, "deny", or "none": left open, never answered);
// - like the phone, the system stops asking after two refusals: later requests answer denied at
//   once without a dialog, until the permission is granted (knob or answer);
// - a request while granted answers granted on the next frame without a dialog.
class ScriptedPermissions : public PermissionService {
public:
    static constexpr int DialogsBeforeDontAskAgain = 2;

    ScriptedPermissions(Runtime& runtime, Knobs& knobs);
    ~ScriptedPermissions() override;

    bool HasCameraPermission() const override { return _state->granted; }
    bool RequestShowsDialog() const override;
    void RequestCameraPermission(std::function<void(bool granted)> answered = {}) override;

    bool IsDialogOpen() const { return _state->dialogOpen; }

private:
    struct State {
        bool granted { false };
        bool dialogOpen { false };
        int refusals { 0 };
        std::vector<std::function<void(bool)>> waiting;
    };
    static void Answer(State& state, bool granted);

    Runtime& _runtime;
    Knobs& _knobs;
    std::shared_ptr<State> _state { std::make_shared<State>() };
};

} // namespace wp
