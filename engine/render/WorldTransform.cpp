/*
 * Composes local transforms up the parent chain to get world values, and undoes the parent's share
 * to store world values back into local fields. Rotation has its own chain without scale, so
 * direction vectors keep unit length and a transpose can serve as the inverse.
 */
#include "engine/render/WorldTransform.h"

#include "engine/core/Object.h"

#include <cmath>

namespace wp::WorldTransform {

Matrix4 Local(const Transform& t)
{
    return Matrix4::TRS(t.localPosition, t.localEulerAngles, t.localScale);
}

Matrix4 LocalToWorld(const Object& object)
{
    Matrix4 m = Local(object.GetTransform());
    // Each parent multiplies from the left, so a point passes through the object's own matrix
    // first and the root's last.
    for (const Object* p = object.Parent(); p; p = p->Parent())
        m = Local(p->GetTransform()) * m;
    return m;
}

Matrix4 WorldToLocal(const Object& object)
{
    return LocalToWorld(object).InverseAffine();
}

Matrix4 WorldRotation(const Object& object)
{
    Matrix4 r = Matrix4::Rotation(object.GetTransform().localEulerAngles);
    for (const Object* p = object.Parent(); p; p = p->Parent())
        r = Matrix4::Rotation(p->GetTransform().localEulerAngles) * r;
    return r;
}

Vec3 Position(const Object& object)
{
    return LocalToWorld(object).GetTranslation();
}

void SetPosition(Object& object, Vec3 world)
{
    // Under an unrotated parent at x = 10 with scale 2, world x = 14 is stored as local x = 2.
    if (Object* parent = object.Parent())
        object.GetTransform().localPosition = WorldToLocal(*parent).TransformPoint(world);
    else
        object.GetTransform().localPosition = world;
}

Vec3 EulerAngles(const Object& object)
{
    return WorldRotation(object).EulerAngles();
}

void SetEulerAngles(Object& object, Vec3 worldDegrees)
{
    // World rotation is parent times local, so the local part is the parent's inverse times the
    // wanted rotation. With a parent turned 30 degrees about y, a wanted 90 is stored as 60.
    Matrix4 wanted = Matrix4::Rotation(worldDegrees);
    if (Object* parent = object.Parent()) {
        // A rotation's inverse is its transpose.
        Matrix4 inv = Matrix4::FromGlm(glm::transpose(WorldRotation(*parent).ToGlm()));
        wanted = inv * wanted;
    }
    object.GetTransform().localEulerAngles = wanted.EulerAngles();
}

void LookAt(Object& object, Vec3 worldTarget, Vec3 up)
{
    Vec3 eye = Position(object);
    Vec3 forward = (worldTarget - eye).Normalized();
    // Relies on Normalized giving a zero vector for a zero length.
    if (forward == Vec3 {})
        return;
    // Straight along `up` leaves the roll undefined; any other up then serves.
    if (Vec3::Cross(forward, up.Normalized()).Length() < 1e-6f)
        up = std::fabs(forward.z) < 0.9f ? Vec3 { 0, 0, 1 } : Vec3 { 1, 0, 0 };
    // The view matrix takes world to camera space; its transposed rotation is the object's own.
    Matrix4 view = Matrix4::LookAt(eye, worldTarget, up);
    // Going through mat3 drops the view's translation, leaving pure rotation to transpose.
    // SetEulerAngles then takes out the parents' rotation.
    SetEulerAngles(object, Matrix4::FromGlm(glm::transpose(glm::mat4(glm::mat3(view.ToGlm())))).EulerAngles());
}

Vec3 Forward(const Object& object)
{
    return WorldRotation(object).TransformVector({ 0, 0, 1 });
}

Vec3 Right(const Object& object)
{
    return WorldRotation(object).TransformVector({ 1, 0, 0 });
}

Vec3 Up(const Object& object)
{
    return WorldRotation(object).TransformVector({ 0, 1, 0 });
}

} // namespace wp::WorldTransform
