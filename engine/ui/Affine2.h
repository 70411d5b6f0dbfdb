#pragma once
#include "engine/core/Math.h"

namespace wp {

// A 2D affine map: p' = (a·x + c·y + tx, b·x + d·y + ty).
struct Affine2 {
    float a { 1 }, b { 0 }, c { 0 }, d { 1 }, tx { 0 }, ty { 0 };

    Vec2 Apply(Vec2 p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // The linear part only (directions, offsets).
    Vec2 ApplyVector(Vec2 v) const { return { a * v.x + c * v.y, b * v.x + d * v.y }; }
    // (*this) after o: first o, then this.
    Affine2 operator*(const Affine2& o) const
    {
        return { a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty };
    }
    float Determinant() const { return a * d - b * c; }
    bool operator==(const Affine2&) const = default;
    // A degenerate map (a zero scale) inverts to the zero map, which sends every point to one
    // place: nothing hits an element scaled to nothing.
    Affine2 Inverse() const
    {
        float det = Determinant();
        if (det == 0)
            return { 0, 0, 0, 0, 0, 0 };
        float i = 1 / det;
        return { d * i, -b * i, -c * i, a * i, (c * ty - d * tx) * i, (b * tx - a * ty) * i };
    }

    static Affine2 Translate(Vec2 t) { return { 1, 0, 0, 1, t.x, t.y }; }
    static Affine2 Scale(Vec2 s) { return { s.x, 0, 0, s.y, 0, 0 }; }
    // Counter-clockwise in a y-up space.
    static Affine2 Rotate(float degrees)
    {
        float r = degrees * 3.14159265358979f / 180.f;
        float cs = std::cos(r), sn = std::sin(r);
        return { cs, sn, -sn, cs, 0, 0 };
    }
};

} // namespace wp
