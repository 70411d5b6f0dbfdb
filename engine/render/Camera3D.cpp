#include "engine/render/Camera3D.h"

#include "engine/core/Object.h"
#include "engine/render/WorldTransform.h"

#include <cmath>

namespace wp {

Matrix4 Camera3D::WorldToCamera() const
{
    // The camera's own scale must not distort the picture, so only position and rotation count.
    const Object& o = *GetObject();
    Matrix4 cameraToWorld = Matrix4::Translation(WorldTransform::Position(o)) * WorldTransform::WorldRotation(o);
    return cameraToWorld.InverseAffine();
}

float Camera3D::FocalLength(const Rect& viewport) const
{
    constexpr float kDeg = 3.14159265358979f / 180.f;
    float fov = fieldOfView < 1 ? 1 : (fieldOfView > 179 ? 179 : fieldOfView);
    return (viewport.h / 2) / std::tan(fov * kDeg / 2);
}

std::optional<Vec3> Camera3D::WorldToViewportPoint(Vec3 world, const Rect& viewport) const
{
    Vec3 c = WorldToCamera().TransformPoint(world);
    if (c.z <= nearClip)
        return std::nullopt;
    float f = FocalLength(viewport);
    return Vec3 { viewport.x + viewport.w / 2 + c.x / c.z * f, viewport.y + viewport.h / 2 - c.y / c.z * f, c.z };
}

} // namespace wp
