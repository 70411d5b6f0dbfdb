#pragma once
#include <cmath>

namespace wp {

struct Vec2 {
    float x { 0 };
    float y { 0 };
    Vec2 operator+(Vec2 o) const { return { x + o.x, y + o.y }; }
    Vec2 operator-(Vec2 o) const { return { x - o.x, y - o.y }; }
    Vec2 operator*(float s) const { return { x * s, y * s }; }
    bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x { 0 };
    float y { 0 };
    float z { 0 };
    Vec3 operator+(Vec3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    Vec3 operator-(Vec3 o) const { return { x - o.x, y - o.y, z - o.z }; }
    Vec3 operator*(float s) const { return { x * s, y * s, z * s }; }
    Vec3 operator-() const { return { -x, -y, -z }; }
    bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vec3 Cross(Vec3 a, Vec3 b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
    Vec3 Normalized() const
    {
        float l = Length();
        return l > 0 ? Vec3 { x / l, y / l, z / l } : Vec3 {};
    }
};

// Colour with channels 0..1.
struct Color {
    float r { 1 };
    float g { 1 };
    float b { 1 };
    float a { 1 };
    bool operator==(const Color&) const = default;
    static Color FromBytes(int r, int g, int b, int a = 255) { return { r / 255.f, g / 255.f, b / 255.f, a / 255.f }; }
};

struct Rect {
    float x { 0 };
    float y { 0 };
    float w { 0 };
    float h { 0 };
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 Center() const { return { x + w / 2, y + h / 2 }; }
    bool operator==(const Rect&) const = default;
};

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace wp
