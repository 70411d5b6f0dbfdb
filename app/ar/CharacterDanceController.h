#pragma once
#include "app/ar/CharacterState.h"
#include "app/ar/CharacterType.h"
#include "app/ar/IMovement.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiRef.h"

#include <map>
#include <memory>
#include <optional>

namespace wp {
class Animator;
class Camera3D;
class Joystick;
class Object;
} // namespace wp

// One AR character's controller: keeps it in exactly one of its four states and, on every fixed
// step, turns the joystick into a heading and a step across the floor relative to the AR camera's
// view, inside the rectangle of the two bound markers.
//
// Steering uses the camera's forward direction flattened onto the floor, so a camera that looks
// down or up still walks the character along the ground at the stick's speed.
class CharacterDanceController : public wp::Component {
public:
    // ---- scene settings
    // Raw: on this character's own object, so it lives exactly as long as the controller.
    wp::Animator* _animator { nullptr };
    wp::UiRef<wp::Object> _minPos;
    wp::UiRef<wp::Object> _maxPos;
    float _speed { 1 };
    wp::UiRef<wp::Camera3D> _camera;

    // Builds the states for this character and starts idle (the "Idle" trigger fires).
    void Init(wp::Joystick* joystick, CharacterType type);
    // Switches state; a request for the current state is ignored unless that state loops.
    void PlayAnimation(CharacterState state);
    // Exits the current state without choosing another; it stays current.
    void ClearAnimation();

    // The three steps of the fixed-step update.
    void HandleUserInput();
    void ApplyMovement();
    void LimitPosition();

    // Nothing before Init.
    const IMovement* CurrentMovement() const { return _currentMovement; }
    bool IsInitialized() const { return _isActive; }
    float RotationAngle() const { return _rotationAngle; }
    wp::Vec3 Move() const { return _move; }

    // The bounds: the smaller and larger of the markers' world x and z, read at every use.
    float MinX() const;
    float MaxX() const;
    float MinZ() const;
    float MaxZ() const;

protected:
    void FixedUpdate() override;
    // The character's dance song is in memory while it is shown: decoded in the background when
    // it appears (a dance asked for before that is done waits the few milliseconds left), let go
    // when it goes (another character chosen, the AR mode left).
    void OnEnable() override;
    void OnDisable() override;

private:
    wp::UiRef<wp::Joystick> _joystick;
    wp::Vec3 _joystickDirection {};
    wp::Vec3 _forwardDirection {};
    float _joystickAngle { 0 };
    float _rotationAngle { 0 };
    wp::Vec3 _velocity {};
    wp::Vec3 _move {};
    bool _isActive { false };
    std::optional<CharacterType> _type;
    std::map<CharacterState, std::unique_ptr<IMovement>> _characterStates;
    // Raw: one of _characterStates, which this controller owns.
    IMovement* _currentMovement { nullptr };
};
