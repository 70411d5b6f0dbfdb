/*
 * Ties a component to its object: the transform, the runtime and through it routines and delayed
 * calls are reached by way of _object, which must be set before those calls. SetEnabled keeps the
 * enable and disable hooks paired.
 */
#include "engine/core/Component.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace wp {

Component::~Component() = default;

Transform& Component::GetTransform() const { return _object->GetTransform(); }

Runtime& Component::GetRuntime() const { return _object->GetRuntime(); }

bool Component::IsActiveAndEnabled() const { return _enabled && !_destroyed && _object && _object->ActiveInHierarchy(); }

void Component::MarkObjectChanged()
{
    if (_object)
        _object->MarkSubtreeChanged();
}

void Component::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    // Comes before the early return, so caches hear of the switch even when no hook may run yet.
    MarkObjectChanged();
    if (!_object || !_object->ActiveInHierarchy() || !_awoken || _destroyed)
        return;
    if (enabled && !_enabledCalled) {
        // Set before the hook runs, so a SetEnabled call made inside it sees the new state.
        _enabledCalled = true;
        OnEnable();
    } else if (!enabled && _enabledCalled) {
        _enabledCalled = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) { return GetRuntime().StartRoutine(this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle& handle) { handle.Stop(); }

Tween Component::After(float seconds, std::function<void()> callback, Clock clock)
{
    std::weak_ptr<Component> self = weak_from_this();
    std::string origin = "After() of " + (_object ? _object->Name() : std::string("?"));
    return GetRuntime()
        .Tweens()
        .DelayedCall(seconds,
            [self, callback = std::move(callback)] {
                // The weak reference neither keeps the component alive nor lets the callback run
                // once it is destroyed.
                if (auto alive = self.lock(); alive && !alive->IsDestroyed())
                    callback();
            },
            clock)
        .SetTarget(self)
        .SetOrigin(std::move(origin));
}

void Component::StopAllRoutines() { GetRuntime().StopRoutinesOf(this); }

} // namespace wp
