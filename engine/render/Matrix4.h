#pragma once
#include "engine/core/GlmAdapter.h"
#include "engine/core/Math.h"

#include <glm/matrix.hpp>

#include <cmath>

namespace wp {

// Affine 4x4 matrix acting on column vectors (p' = M p), computed with glm. Coordinates are
// left-handed, x right, y up, z forward; Euler angles in degrees applied Z, then X, then Y (see
// engine/core/GlmAdapter.h). The elements stay readable and writable by row and column, m[row][col],
// for code that builds matrices from other sources (model files, camera poses); ToGlm/FromGlm hand
// the same matrix to and from glm (which stores it by column).
struct Matrix4 {
    float m[4][4] { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };

    static Matrix4 FromGlm(const glm::mat4& g)
    {
        Matrix4 r;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                r.m[row][col] = g[col][row];
        return r;
    }

    glm::mat4 ToGlm() const
    {
        glm::mat4 g;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                g[col][row] = m[row][col];
        return g;
    }

    static Matrix4 Identity() { return {}; }
    static Matrix4 Translation(Vec3 t) { return FromGlm(glm::translate(glm::mat4(1), t.ToGlm())); }
    static Matrix4 Scale(Vec3 s) { return FromGlm(glm::scale(glm::mat4(1), s.ToGlm())); }
    static Matrix4 Rotation(Vec3 eulerDegrees) { return FromGlm(Glm::EulerRotation(eulerDegrees.ToGlm())); }
    static Matrix4 TRS(Vec3 t, Vec3 eulerDegrees, Vec3 s) { return Translation(t) * Rotation(eulerDegrees) * Scale(s); }

    // World-to-camera matrix of an eye looking at a target (camera space: x right, y up, z ahead).
    static Matrix4 LookAt(Vec3 eye, Vec3 target, Vec3 up = { 0, 1, 0 })
    {
        return FromGlm(Glm::LookAt(eye.ToGlm(), target.ToGlm(), up.ToGlm()));
    }

    // Camera space to clip space (vertical field of view in degrees, width / height); see
    // Glm::Perspective for the ranges after the divide by w.
    static Matrix4 Perspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip)
    {
        return FromGlm(Glm::Perspective(fieldOfViewDegrees, aspect, nearClip, farClip));
    }

    Matrix4 operator*(const Matrix4& o) const { return FromGlm(ToGlm() * o.ToGlm()); }

    Vec3 TransformPoint(Vec3 p) const { return Vec3::FromGlm(glm::vec3(ToGlm() * glm::vec4(p.ToGlm(), 1))); }
    Vec3 TransformVector(Vec3 v) const { return Vec3::FromGlm(glm::mat3(ToGlm()) * v.ToGlm()); }

    Vec3 GetTranslation() const { return { m[0][3], m[1][3], m[2][3] }; }

    // Determinant of the linear part: negative when the matrix mirrors (turns windings over).
    float LinearDeterminant() const { return glm::determinant(glm::mat3(ToGlm())); }

    // Inverse of an affine matrix (the bottom row is 0 0 0 1). A singular linear part (a zero
    // scale) has none; it gives the matrix that maps everything to the origin.
    Matrix4 InverseAffine() const
    {
        glm::mat4 g = ToGlm();
        glm::mat3 linear(g);
        glm::mat3 inverse = std::fabs(glm::determinant(linear)) < 1e-12f ? glm::mat3(0) : glm::inverse(linear);
        glm::mat4 r(inverse);
        r[3] = glm::vec4(-(inverse * glm::vec3(g[3])), 1);
        return FromGlm(r);
    }

    // Linear part that carries normals: the inverse transpose (equal to the rotation for rigid
    // transforms, correct under non-uniform scale).
    Matrix4 NormalMatrix() const { return FromGlm(glm::mat4(glm::transpose(glm::mat3(InverseAffine().ToGlm())))); }

    // Euler angles (degrees, Z-X-Y order as above) of the rotation part; the matrix must be a pure
    // rotation (no scale). Results are in [0, 360).
    Vec3 EulerAngles() const { return Vec3::FromGlm(Glm::EulerAngles(ToGlm())); }
};

} // namespace wp
