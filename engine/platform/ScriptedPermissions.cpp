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
        if (auto state = weak.lock()) {
            state->granted = GrantedValue(value);
            if (state->granted)
                state->refusals = 0;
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
        std::weak_ptr<State> weak = state;
        _runtime.Dispatcher().Post([this, weak] {
            if (weak.lock())
                Answer(_state->granted);
        });
        return;
    }
    state->dialogOpen = true;
    _runtime.Events().Emit("permission_dialog", { { "permission", "camera" } });
    std::string answer = _knobs.GetString("camera.answer", "allow");
    if (answer == "none")
        return;
    double delay = std::max(0.0, _knobs.GetNumber("camera.answer_delay", 1.0));
    bool allow = answer == "allow";
    std::weak_ptr<State> weak = state;
    _runtime.Tweens().DelayedCall(static_cast<float>(delay), [this, weak, allow] {
        auto alive = weak.lock();
        if (!alive || !alive->dialogOpen)
            return;
        alive->dialogOpen = false;
        if (allow) {
            alive->granted = true;
            alive->refusals = 0;
        } else {
            alive->granted = false;
            ++alive->refusals;
        }
        Answer(alive->granted);
    }, /*ignoreTimeScale*/ true);
}

void ScriptedPermissions::Answer(bool granted)
{
    auto waiting = std::move(_state->waiting);
    _state->waiting.clear();
    for (auto& callback : waiting)
        callback(granted);
}

} // namespace wp
