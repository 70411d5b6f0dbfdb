/*
 * Small value types for vectors, colours and rectangles keep plain float fields and convert to glm
 * only where they borrow its arithmetic.
 */
#pragma once
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace wp {

struct Vec2 {
    float x { 0 };
    float y { 0 };
    Vec2 operator+(Vec2 o) const { return { x + o.x, y + o.y }; }
    Vec2 operator-(Vec2 o) const { return { x - o.x, y - o.y }; }
    Vec2 operator*(float s) const { return { x * s, y * s }; }
    bool operator==(const Vec2&) const = default;
    float Length() const { return glm::length(ToGlm()); }
    glm::vec2 ToGlm() const { return { x, y }; }
    static Vec2 FromGlm(glm::vec2 v) { return { v.x, v.y }; }
};

struct Vec3 {
    float x { 0 };
    float y { 0 };
    float z { 0 };
    Vec3 operator+(Vec3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    Vec3 operator-(Vec3 o) const { return { x - o.x, y - o.y, z - o.z }; }
    Vec3 operator*(float s) const { return { x * s, y * s, z * s }; }
    Vec3 operator-() const { return { -x, -y, -z }; }
    // Compares the floats exactly, with no tolerance, so results of different calculations rarely
    // match.
    bool operator==(const Vec3&) const = default;
    float Length() const { return glm::length(ToGlm()); }
    static float Dot(Vec3 a, Vec3 b) { return glm::dot(a.ToGlm(), b.ToGlm()); }
    // Left-handed space: with x right and y up, Cross(x, y) is z, forward.
    static Vec3 Cross(Vec3 a, Vec3 b) { return FromGlm(glm::cross(a.ToGlm(), b.ToGlm())); }
    // The zero vector stays zero (glm would divide by zero).
    Vec3 Normalized() const
    {
        glm::vec3 v = ToGlm();
        float l = glm::length(v);
        return l > 0 ? FromGlm(v / l) : Vec3 {};
    }
    glm::vec3 ToGlm() const { return { x, y, z }; }
    static Vec3 FromGlm(glm::vec3 v) { return { v.x, v.y, v.z }; }
};

// Colour with channels 0..1.
struct Color {
    float r { 1 };
    float g { 1 };
    float b { 1 };
    float a { 1 };
    bool operator==(const Color&) const = default;
    // Channels are divided by 255 without clamping: 255 gives 1, and 300 would give about 1.18.
    static Color FromBytes(int r, int g, int b, int a = 255) { return { r / 255.f, g / 255.f, b / 255.f, a / 255.f }; }
    // 0xRRGGBB, as the authored layouts write their colours.
    static Color FromRgb(unsigned rgb, float alpha = 1)
    {
        // 0xFF8000 gives r = 255/255 = 1, g = 128/255, about 0.502, and b = 0. Bits above the
        // lowest 24 are ignored.
        return { ((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, alpha };
    }
};

struct Rect {
    float x { 0 };
    float y { 0 };
    float w { 0 };
    float h { 0 };
    // All four edges count as inside, so a point on the shared edge of two adjoining rectangles is
    // in both. A negative width or height contains nothing.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 Center() const { return { x + w / 2, y + h / 2 }; }
    bool operator==(const Rect&) const = default;
};

// NaN fails both comparisons and comes back unchanged.
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// t is not clamped: Lerp(10, 20, 1.5f) gives 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace wp
