#include "engine/render/WorldTransform.h"

#include "engine/core/Object.h"

namespace wp::WorldTransform {

Matrix4 Local(const Transform& t)
{
    return Matrix4::TRS(t.localPosition, t.localEulerAngles, t.localScale);
}

Matrix4 LocalToWorld(const Object& object)
{
    Matrix4 m = Local(object.GetTransform());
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
    Matrix4 wanted = Matrix4::Rotation(worldDegrees);
    if (Object* parent = object.Parent()) {
        // A rotation's inverse is its transpose.
        Matrix4 pr = WorldRotation(*parent);
        Matrix4 inv;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                inv.m[i][j] = pr.m[j][i];
        wanted = inv * wanted;
    }
    object.GetTransform().localEulerAngles = wanted.EulerAngles();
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
