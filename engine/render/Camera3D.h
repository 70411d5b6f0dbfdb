#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Matrix4.h"

#include <optional>

namespace wp {

// Perspective camera of the 3D scene; it looks along its object's forward axis (+z). The frame is
// cleared with its background colour before anything is drawn, then the camera-mode canvases, then
// the meshes it sees, then the overlay canvases (see UiRenderer).
class Camera3D : public Component {
public:
    float fieldOfView { 60 }; // vertical, degrees
    float nearClip { 0.1f };
    float farClip { 100 };
    Color backgroundColor { 0, 0, 0, 1 };

    // Camera space: x right, y up, z the distance in front of the camera.
    Matrix4 WorldToCamera() const;
    // Pixels from the camera-space point to the viewport's centre per unit of x / z.
    float FocalLength(const Rect& viewport) const;
    // Camera space to clip space for the viewport's shape (field of view clamped to 1..179).
    Matrix4 Projection(const Rect& viewport) const;
    // Where a world point lands in the viewport (pixels, y down) and its distance along the view
    // axis; nothing for points at or behind the near plane.
    std::optional<Vec3> WorldToViewportPoint(Vec3 world, const Rect& viewport) const;
};

} // namespace wp
