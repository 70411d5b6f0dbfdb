#include "engine/platform/ScriptedPermissions.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Knobs.h"

namespace wp {

namespace {

bool GrantedValue(const nlohmann::json& value) { return value.is_string() && value.get<std::string>() == "granted"; }

} // namespace

ScriptedPermissions::ScriptedPermissions(Runtime& runtime, Knobs& knobs) : _runtime(runtime), _knobs(knobs)
{
    _state->granted = GrantedValue(knobs.Get("camera.permission", "denied"));
    std::weak_ptr<State> weak = _state;
    knobs.OnChange("camera.permission", [weak](const nlohmann::json& value) {
        auto state = weak.lock();
        if (!state)
            return;
        state->granted = GrantedValue(value);
        if (state->granted)
            state->refusals = 0;
        // The state set from outside (the settings page) also settles a dialog left open.
        if (state->dialogOpen) {
            state->dialogOpen = false;
            Answer(*state, state->granted);
        }
    });
}

ScriptedPermissions::~ScriptedPermissions() = default;

bool ScriptedPermissions::RequestShowsDialog() const
{
    return !_state->granted && (_state->dialogOpen || _state->refusals < DialogsBeforeDontAskAgain);
}

void ScriptedPermissions::RequestCameraPermission(std::function<void(bool granted)> answered)
{
    auto state = _state;
    if (answered)
        state->waiting.push_back(std::move(answered));
    if (state->dialogOpen)
        return; // the open dialog answers every request made meanwhile
    if (state->granted || state->refusals >= DialogsBeforeDontAskAgain) {
        // No dialog: the system answers on the next frame, never inside the caller's call.
        _runtime.Dispatcher().Post([state] { Answer(*state, state->granted); });
        return;
    }
    state->dialogOpen = true;
    _runtime.Events().Emit("permission_dialog", { { "permission", "camera" } });
    std::string answer = _knobs.GetString("camera.answer", "allow");
    if (answer == "none")
        return;
    double delay = std::max(0.0, _knobs.GetNumber("camera.answer_delay", 1.0));
    bool allow = answer == "allow";
    // The user's finger does not stop with the game: real time.
    _runtime.Tweens().DelayedCall(static_cast<float>(delay), [state, allow] {
        if (!state->dialogOpen)
            return;
        state->dialogOpen = false;
        if (allow) {
            state->granted = true;
            state->refusals = 0;
        } else {
            state->granted = false;
            ++state->refusals;
        }
        Answer(*state, state->granted);
    }, Clock::Real);
}

void ScriptedPermissions::Answer(State& state, bool granted)
{
    auto waiting = std::move(state.waiting);
    state.waiting.clear();
    for (auto& callback : waiting)
        callback(granted);
}

} // namespace wp
