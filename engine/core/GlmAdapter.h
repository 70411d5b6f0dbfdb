#pragma once
// The one place where our coordinate conventions meet glm. Everything 3D in the runtime is
// left-handed like the engine the app was designed for: x right, y up, z forward; Euler angles in
// degrees, applied Z, then X, then Y. glm is convention-neutral in its matrix products but
// right-handed by default in its camera helpers, so the helpers below always name the left-handed
// variant explicitly instead of switching glm's global defaults (which would change every other
// user of glm in the process).
#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace wp::Glm {

// R = Ry * Rx * Rz: a positive x angle pitches the forward axis down, a positive y angle turns it
// towards +x, a positive z angle turns +x towards +y.
inline glm::mat4 EulerRotation(glm::vec3 eulerDegrees)
{
    return glm::eulerAngleYXZ(glm::radians(eulerDegrees.y), glm::radians(eulerDegrees.x), glm::radians(eulerDegrees.z));
}

// Euler angles (degrees, order as above) of a pure rotation, each in [0, 360). Looking straight
// up or down leaves y and z on one axis; the whole turn is then given to y and z is 0, so an
// object set to (90, 30, 0) reads back as that.
inline glm::vec3 EulerAngles(const glm::mat4& rotation)
{
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(rotation, y, x, z);
    if (std::fabs(std::cos(x)) <= 1e-5f) {
        y = std::atan2(-rotation[0][2], rotation[0][0]);
        z = 0;
    }
    auto wrap = [](float radians) {
        float w = std::fmod(glm::degrees(radians), 360.f);
        if (w < 0)
            w += 360.f;
        return w >= 360.f ? 0.f : w;
    };
    return { wrap(x), wrap(y), wrap(z) };
}

// World-to-camera matrix of an eye at `eye` looking at `target`: camera space has x right, y up
// and z the distance in front of the eye.
inline glm::mat4 LookAt(glm::vec3 eye, glm::vec3 target, glm::vec3 up) { return glm::lookAtLH(eye, target, up); }

// Camera space to clip space for a vertical field of view in degrees; after the divide by w, x
// and y run -1..1 (y up) and depth 0 (near plane) .. 1 (far plane).
inline glm::mat4 Perspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip)
{
    return glm::perspectiveLH_ZO(glm::radians(fieldOfViewDegrees), aspect, nearClip, farClip);
}

} // namespace wp::Glm
