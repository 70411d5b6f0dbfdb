#pragma once
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>

namespace wp {

class Object;
class Runtime;

// Base of every behaviour attached to an object. The runtime calls the hooks in the usual order:
// Awake -> OnEnable -> Start (first frame) -> FixedUpdate / Update / LateUpdate -> OnDisable ->
// OnDestroy, plus OnApplicationPause and OnApplicationQuit.
class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component();

    Object* GetObject() const { return _object; }
    Transform& GetTransform() const;
    Runtime& GetRuntime() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return _destroyed; }

    // Runs the routine's body at once up to its first wait; it then resumes in the frame loop
    // until it ends, is stopped, or this component's object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // A weak reference usable as a tween or callback target.
    std::weak_ptr<Component> Weak() { return weak_from_this(); }

protected:
    virtual void Awake() { }
    virtual void OnEnable() { }
    virtual void Start() { }
    virtual void Update() { }
    virtual void FixedUpdate() { }
    virtual void LateUpdate() { }
    virtual void OnDisable() { }
    virtual void OnDestroy() { }
    virtual void OnApplicationPause(bool /*paused*/) { }
    virtual void OnApplicationQuit() { }

private:
    friend class Object;
    friend class Runtime;

    Object* _object { nullptr };
    bool _enabled { true };
    bool _awoken { false };
    bool _started { false };
    bool _enabledCalled { false }; // OnEnable ran without a matching OnDisable
    bool _destroyed { false };
};

} // namespace wp
