#pragma once
#include "app/soundboard/AnimationUIBase.h"
#include "engine/core/Math.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
class Object;
} // namespace wp

namespace MusicPlayerSpace {

// A press effect: every press of the button, while this component is enabled, punches the
// scale of _rect by 0.2 on each axis over 0.1 s (10 vibrations, elasticity 1).
class ScaleAnimationButton : public AnimationUIBase {
public:
    static constexpr float kPunch = 0.2f;
    static constexpr float kDuration = 0.1f;

    wp::UiRef<wp::Button> _button;
    wp::UiRef<wp::Object> _rect;

    void PlayAnimation() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The resting scale: a press during a running punch starts again from it, so quick taps
    // cannot leave the button grown or shrunk.
    wp::Vec3 _restScale { 1, 1, 1 };
    wp::Connection _listener;
};

} // namespace MusicPlayerSpace
