#pragma once
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"

#include "engine/core/Connection.h"

#include <functional>
#include <vector>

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

    // Runs callback once after seconds on the given clock, unless this component is destroyed
    // first (a pending call dies with it, even within the frame of the Destroy). Keep the result in
    // a ScopedTween member to cancel it, or to replace it by the next one.
    Tween After(float seconds, std::function<void()> callback, Clock clock);

    // Keeps a connection as long as this component lives, so a handler that uses `this` goes with
    // it: Own(button->onClick.AddListener([this] { Close(); })).
    void Own(Connection connection) { _owned.push_back(std::move(connection)); }

    // Wraps a callback handed to someone who may answer late (an ad's completion, a permission
    // result): it runs only while this component lives and is not destroyed.
    template <typename F>
    auto WhileAlive(F callback)
    {
        return [self = weak_from_this(), callback = std::move(callback)](auto&&... args) {
            if (auto alive = self.lock(); alive && !alive->IsDestroyed())
                callback(std::forward<decltype(args)>(args)...);
        };
    }

    // A weak reference usable as a tween or callback target.
    std::weak_ptr<Component> Weak() { return weak_from_this(); }

protected:
    // Tells caches of the object's subtree that a switch they read changed (Object::SubtreeChanged).
    void MarkObjectChanged();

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
    std::vector<Connection> _owned;
};

} // namespace wp
