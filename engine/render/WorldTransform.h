#pragma once
#include "engine/core/Math.h"
#include "engine/render/Matrix4.h"

namespace wp {

class Object;
struct Transform;

// World-space placement of scene objects from the hierarchy's local position, rotation and scale.
// Nothing is cached: each call walks up the parents, so a moved parent is seen at once.
namespace WorldTransform {
    Matrix4 Local(const Transform& t);
    Matrix4 LocalToWorld(const Object& object);
    Matrix4 WorldToLocal(const Object& object);
    // The rotation alone (scale left out), as the product of the local rotations up the chain.
    Matrix4 WorldRotation(const Object& object);

    Vec3 Position(const Object& object);
    void SetPosition(Object& object, Vec3 world);
    // World rotation as Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles(const Object& object);
    void SetEulerAngles(Object& object, Vec3 worldDegrees);
    // Turns the object so its forward axis points at the world point, its up axis as close to
    // `up` as that allows. Nothing changes for a target at the object's own position.
    void LookAt(Object& object, Vec3 worldTarget, Vec3 up = { 0, 1, 0 });

    Vec3 Forward(const Object& object); // local +z in world space
    Vec3 Right(const Object& object);   // local +x
    Vec3 Up(const Object& object);      // local +y
}

} // namespace wp
