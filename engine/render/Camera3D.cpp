/*
 * Turns the camera object's position and rotation into view and projection matrices, and world
 * points into viewport pixels. WorldToViewportPoint chains the two matrices, dropping points by
 * depth in between. The matrices are built on each call, so moves and changed fields count at
 * once.
 */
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

namespace {
    // Keeps the tangent of the half angle finite and above zero.
    float ClampedFieldOfView(float fov) { return fov < 1 ? 1 : (fov > 179 ? 179 : fov); }
}

float Camera3D::FocalLength(const Rect& viewport) const
{
    return (viewport.h / 2) / std::tan(glm::radians(ClampedFieldOfView(fieldOfView)) / 2);
}

Matrix4 Camera3D::Projection(const Rect& viewport) const
{
    float aspect = viewport.h > 0 ? viewport.w / viewport.h : 1;
    return Matrix4::Perspective(ClampedFieldOfView(fieldOfView), aspect, nearClip, farClip);
}

std::optional<Vec3> Camera3D::WorldToViewportPoint(Vec3 world, const Rect& viewport) const
{
    Vec3 c = WorldToCamera().TransformPoint(world);
    if (c.z <= nearClip)
        return std::nullopt;
    glm::vec4 clip = Projection(viewport).ToGlm() * glm::vec4(c.ToGlm(), 1);
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // NDC y points up and pixels down, hence 1 - y: y = 1 lands on the viewport's top edge.
    return Vec3 { viewport.x + (ndc.x + 1) / 2 * viewport.w, viewport.y + (1 - ndc.y) / 2 * viewport.h, c.z };
}

} // namespace wp
