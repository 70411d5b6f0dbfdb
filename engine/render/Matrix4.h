#pragma once
#include "engine/core/Math.h"

#include <cmath>

namespace wp {

// Affine 4x4 matrix acting on column vectors (p' = M p). Coordinates follow the runtime we mirror:
// left-handed, x right, y up, z forward; Euler angles in degrees applied Z, then X, then Y.
struct Matrix4 {
    float m[4][4] { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };

    static Matrix4 Identity() { return {}; }

    static Matrix4 Translation(Vec3 t)
    {
        Matrix4 r;
        r.m[0][3] = t.x;
        r.m[1][3] = t.y;
        r.m[2][3] = t.z;
        return r;
    }

    static Matrix4 Scale(Vec3 s)
    {
        Matrix4 r;
        r.m[0][0] = s.x;
        r.m[1][1] = s.y;
        r.m[2][2] = s.z;
        return r;
    }

    // R = Ry * Rx * Rz: a positive x angle pitches the forward axis down, a positive y angle turns
    // it towards +x, a positive z angle turns +x towards +y.
    static Matrix4 Rotation(Vec3 eulerDegrees)
    {
        constexpr float kDeg = 3.14159265358979f / 180.f;
        float cx = std::cos(eulerDegrees.x * kDeg), sx = std::sin(eulerDegrees.x * kDeg);
        float cy = std::cos(eulerDegrees.y * kDeg), sy = std::sin(eulerDegrees.y * kDeg);
        float cz = std::cos(eulerDegrees.z * kDeg), sz = std::sin(eulerDegrees.z * kDeg);
        Matrix4 r;
        r.m[0][0] = cy * cz + sy * sx * sz;
        r.m[0][1] = -cy * sz + sy * sx * cz;
        r.m[0][2] = sy * cx;
        r.m[1][0] = cx * sz;
        r.m[1][1] = cx * cz;
        r.m[1][2] = -sx;
        r.m[2][0] = -sy * cz + cy * sx * sz;
        r.m[2][1] = sy * sz + cy * sx * cz;
        r.m[2][2] = cy * cx;
        return r;
    }

    static Matrix4 TRS(Vec3 t, Vec3 eulerDegrees, Vec3 s) { return Translation(t) * Rotation(eulerDegrees) * Scale(s); }

    Matrix4 operator*(const Matrix4& o) const
    {
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
        return r;
    }

    Vec3 TransformPoint(Vec3 p) const
    {
        return { m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3] };
    }

    Vec3 TransformVector(Vec3 v) const
    {
        return { m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z };
    }

    Vec3 GetTranslation() const { return { m[0][3], m[1][3], m[2][3] }; }

    // Inverse of an affine matrix (the bottom row is 0 0 0 1). A singular linear part (a zero
    // scale) gives a matrix that maps everything to the translation's opposite.
    Matrix4 InverseAffine() const
    {
        float a = m[0][0], b = m[0][1], c = m[0][2];
        float d = m[1][0], e = m[1][1], f = m[1][2];
        float g = m[2][0], h = m[2][1], i = m[2][2];
        float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
        float det = a * A + b * B + c * C;
        Matrix4 r;
        if (std::fabs(det) < 1e-12f) {
            for (int k = 0; k < 3; ++k)
                r.m[k][k] = 0;
        } else {
            float inv = 1.f / det;
            r.m[0][0] = A * inv;
            r.m[0][1] = -(b * i - c * h) * inv;
            r.m[0][2] = (b * f - c * e) * inv;
            r.m[1][0] = B * inv;
            r.m[1][1] = (a * i - c * g) * inv;
            r.m[1][2] = -(a * f - c * d) * inv;
            r.m[2][0] = C * inv;
            r.m[2][1] = -(a * h - b * g) * inv;
            r.m[2][2] = (a * e - b * d) * inv;
        }
        Vec3 t = r.TransformVector(GetTranslation());
        r.m[0][3] = -t.x;
        r.m[1][3] = -t.y;
        r.m[2][3] = -t.z;
        return r;
    }

    // Linear part that carries normals: the inverse transpose (equal to the rotation for rigid
    // transforms, correct under non-uniform scale).
    Matrix4 NormalMatrix() const
    {
        Matrix4 inv = InverseAffine();
        Matrix4 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = inv.m[j][i];
        return r;
    }

    // Euler angles (degrees, Z-X-Y order as above) of the rotation part; the matrix must be a pure
    // rotation (no scale). Results are in [0, 360).
    Vec3 EulerAngles() const
    {
        constexpr float kRad = 180.f / 3.14159265358979f;
        float sx = -m[1][2];
        sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
        float x = std::asin(sx);
        float y, z;
        if (std::fabs(std::cos(x)) > 1e-5f) {
            y = std::atan2(m[0][2], m[2][2]);
            z = std::atan2(m[1][0], m[1][1]);
        } else {
            y = std::atan2(-m[2][0], m[0][0]);
            z = 0;
        }
        auto wrap = [](float deg) {
            float w = std::fmod(deg, 360.f);
            if (w < 0)
                w += 360.f;
            return w >= 360.f ? 0.f : w;
        };
        return { wrap(x * kRad), wrap(y * kRad), wrap(z * kRad) };
    }
};

} // namespace wp
