#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wp {

class Object;

enum class AnimatedProperty { Position, Rotation, Scale };

// One moving part of a state: a property of an object under the animator swings around its rest
// value (the value it had when the animator first moved it):
//   value = rest + offset + amplitude × sin(2π (frequency × t + phase)) + rate × t
struct AnimationTrack {
    std::string part {};                               // path under the animator's object ("Body/ArmL")
    AnimatedProperty property { AnimatedProperty::Rotation };
    Vec3 amplitude {};                                 // units: world units, degrees or scale
    float frequency { 1 };                             // cycles per second
    float phase { 0 };                                 // in cycles
    Vec3 offset {};                                    // held while the state plays (a lean, a crouch)
    Vec3 rate {};                                      // per second (a spin)
};

struct AnimationState {
    std::string name {};                // the trigger that starts it ("Idle", "Dance", ...)
    std::vector<AnimationTrack> tracks {};
    float duration { 0 };               // 0: loops until another trigger; else plays once...
    std::string next {};                // ...then goes on to this state (empty: the first state)
    float blendSeconds { 0.15f };       // cross-fade from the pose before
};

// Named-trigger animation of a model assembled from parts (see MeshRenderer): each state moves
// the parts procedurally, and SetTrigger switches states with a short cross-fade. Runs on game
// time after the frame's Update, so the gameplay code that moves the model's root is not fought
// with; tracks should move parts, not the animator's own object.
class Animator : public Component {
public:
    // The first state added is where the animator starts and where one-shot states return.
    void AddState(AnimationState state);
    bool HasState(std::string_view name) const;
    // Starts the state with that name, from its beginning (also when it is the current one). An
    // unknown trigger is logged once and changes nothing.
    void SetTrigger(const std::string& name);
    const std::string& CurrentState() const { return _current; }
    float StateTime() const { return _time; }
    // How often a trigger was set (what a test of the states' logic looks at).
    int TriggerCount(std::string_view name) const;

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Pose {
        Vec3 position, rotation, scale;
    };
    struct Part {
        std::weak_ptr<Object> object;
        Pose rest;
        Pose shown; // last pose applied
    };
    const AnimationState* Find(std::string_view name) const;
    Part* PartAt(const std::string& path);
    void Enter(const std::string& name);

    std::vector<AnimationState> _states;
    std::string _current;
    float _time { 0 };
    std::map<std::string, Part> _parts; // by path
    std::map<std::string, Pose> _blendFrom;
    float _blendSeconds { 0 };
    std::map<std::string, int, std::less<>> _triggerCounts;
    std::vector<std::string> _reportedUnknown;
};

} // namespace wp
