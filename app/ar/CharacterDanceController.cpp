/*
 * Moves one AR character and switches its animation states. Each fixed step first turns the stick
 * into _move and a heading, then applies _move and clamps the result between the markers; _move is
 * the only link between the two halves. Init must come first, since until then input and animation
 * requests are ignored. The dance song is loaded and released as the object is enabled and
 * disabled, with Init covering a change of type while it is visible.
 */
#include "app/ar/CharacterDanceController.h"

#include "app/ar/CharacterAttack.h"
#include "app/ar/CharacterDance.h"
#include "app/ar/CharacterIdle.h"
#include "app/ar/CharacterRun.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera3D.h"
#include "engine/render/WorldTransform.h"
#include "engine/ui/Joystick.h"
#include "framework/AudioManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDeadZone = 0.1f;
constexpr float kRadToDeg = 57.29578f;
// A move shorter than 1e-5 counts as standing still.
constexpr float kStillSquared = 9.99999944e-11f;

float SquaredLength(wp::Vec3 v) { return wp::Vec3::Dot(v, v); }

// Brings an angle into 0 up to but not including 360: -90 becomes 270. A tiny negative plus 360
// can round to exactly 360 in float, which the last line turns into 0.
float Wrap360(float degrees)
{
    float w = std::fmod(degrees, 360.f);
    if (w < 0)
        w += 360.f;
    return w >= 360.f ? 0.f : w;
}

} // namespace

void CharacterDanceController::OnEnable()
{
    // Before Init there is no type and so no song; Init makes this call itself if the object is
    // already active.
    if (!_type)
        return;
    if (auto* audio = AudioManager::Find())
        audio->PreloadSound(CharacterDance::SongOf(*_type));
}

void CharacterDanceController::OnDisable()
{
    if (!_type)
        return;
    if (auto* audio = AudioManager::Find())
        audio->ReleaseSound(CharacterDance::SongOf(*_type));
}

void CharacterDanceController::Init(wp::Joystick* joystick, CharacterType type)
{
    _joystick = joystick;
    _isActive = true;
    const bool songChanges = _type != type;
    // Must run before _type is overwritten, because OnDisable releases the song of the type stored
    // at that moment.
    if (songChanges && _type && GetObject()->ActiveInHierarchy())
        OnDisable();
    _type = type;
    if (songChanges && GetObject()->ActiveInHierarchy())
        OnEnable();
    // This destroys the state _currentMovement may point to; the pointer is not used again until
    // it is reset below.
    _characterStates.clear();
    _characterStates[CharacterState::Idle] = std::make_unique<CharacterIdle>(_animator, type);
    _characterStates[CharacterState::Dance] = std::make_unique<CharacterDance>(_animator, type, false);
    _characterStates[CharacterState::Run] = std::make_unique<CharacterRun>(_animator, type);
    _characterStates[CharacterState::Attack] = std::make_unique<CharacterAttack>(_animator, type, false);
    // Dance is made current without being entered, so the Idle request below counts as a change
    // and its Enter runs. Starting from Idle, the request would be dropped unless Idle loops.
    _currentMovement = _characterStates[CharacterState::Dance].get();
    PlayAnimation(CharacterState::Idle);
}

void CharacterDanceController::PlayAnimation(CharacterState state)
{
    if (!_currentMovement)
        return;
    if (state == _currentMovement->GetState() && !_currentMovement->IsLoop())
        return;
    // For a looping state requested again this is a restart: Exit, then Enter on the same object.
    _currentMovement->Exit();
    auto it = _characterStates.find(state);
    if (it == _characterStates.end())
        return;
    _currentMovement = it->second.get();
    _currentMovement->Enter();
}

void CharacterDanceController::ClearAnimation()
{
    // The state stays current, so the next accepted PlayAnimation calls Exit on it a second time.
    if (_currentMovement)
        _currentMovement->Exit();
}

void CharacterDanceController::FixedUpdate()
{
    HandleUserInput();
    ApplyMovement();
}

void CharacterDanceController::HandleUserInput()
{
    if (!_isActive)
        return;
    wp::Vec2 stick = _joystick ? _joystick->Direction() : wp::Vec2 {};
    _joystickDirection = { stick.x, stick.y, 0 };
    float length = stick.Length();
    if (length > kDeadZone) {
        // With x as the first argument the angle is measured from stick-up towards the right: up
        // gives 0, right 90, left -90.
        _joystickAngle = std::atan2(stick.x, stick.y) * kRadToDeg;
        // The camera's view flattened onto the floor: a tilted camera must not lift the walk.
        wp::Vec3 forward { 0, 0, 1 };
        if (_camera && _camera->GetObject()) {
            wp::Vec3 f = wp::WorldTransform::Forward(*_camera->GetObject());
            f.y = 0;
            // A camera looking straight down has almost no floor direction, and normalizing that
            // would be meaningless; world +z is used instead.
            if (SquaredLength(f) > 1e-8f)
                forward = f.Normalized();
        }
        // Example: view along +z and stick right give c = 0, s = 1 and a direction of (1, 0, 0).
        float a = _joystickAngle / kRadToDeg;
        float c = std::cos(a), s = std::sin(a);
        // Turning about the vertical axis: a positive angle turns +z towards +x (to the right).
        _forwardDirection = { forward.x * c + forward.z * s, 0, -forward.x * s + forward.z * c };
        _rotationAngle = Wrap360(std::atan2(_forwardDirection.x, _forwardDirection.z) * kRadToDeg);
        wp::WorldTransform::SetEulerAngles(*GetObject(), { 0, _rotationAngle, 0 });
        // The stick's length scales the pace, so a half push walks at half speed.
        _move = _forwardDirection * length;
        PlayAnimation(CharacterState::Run);
        return;
    }
    // Already standing: leave the state alone, so a dance or an attack plays on while the stick
    // rests.
    if (SquaredLength(_move) < kStillSquared)
        return;
    _move = {};
    // Stopping leads to Idle only once, and not when a dance was requested since the last running
    // step.
    if (!_currentMovement || _currentMovement->GetState() != CharacterState::Dance)
        PlayAnimation(CharacterState::Idle);
}

void CharacterDanceController::ApplyMovement()
{
    if (SquaredLength(_move) < kStillSquared)
        return;
    float step = static_cast<float>(GetRuntime().GetTime().fixedDeltaTime);
    // The displacement for this one step, not a speed: a full push at speed 0.8 with a step of
    // 0.02 s gives 0.016.
    _velocity = _move * (step * _speed);
    wp::Object& self = *GetObject();
    wp::WorldTransform::SetPosition(self, wp::WorldTransform::Position(self) + _velocity);
    LimitPosition();
}

void CharacterDanceController::LimitPosition()
{
    // Without both markers the walk is unbounded.
    if (!_minPos || !_maxPos)
        return;
    wp::Object& self = *GetObject();
    wp::Vec3 p = wp::WorldTransform::Position(self);
    // Height is left as it is. With markers at x -0.45 and 0.45, a step to 0.5 ends at 0.45.
    wp::Vec3 clamped { std::clamp(p.x, MinX(), MaxX()), p.y, std::clamp(p.z, MinZ(), MaxZ()) };
    if (!(clamped == p))
        wp::WorldTransform::SetPosition(self, clamped);
}

namespace {
wp::Vec3 MarkerPosition(const wp::Object* marker) { return marker ? wp::WorldTransform::Position(*marker) : wp::Vec3 {}; }
} // namespace

// Taking the smaller and larger value lets the markers be placed in either order; std::clamp
// requires low not to exceed high.
float CharacterDanceController::MinX() const { return std::min(MarkerPosition(_minPos.Get()).x, MarkerPosition(_maxPos.Get()).x); }
float CharacterDanceController::MaxX() const { return std::max(MarkerPosition(_minPos.Get()).x, MarkerPosition(_maxPos.Get()).x); }
float CharacterDanceController::MinZ() const { return std::min(MarkerPosition(_minPos.Get()).z, MarkerPosition(_maxPos.Get()).z); }
float CharacterDanceController::MaxZ() const { return std::max(MarkerPosition(_minPos.Get()).z, MarkerPosition(_maxPos.Get()).z); }
