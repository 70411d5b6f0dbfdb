#pragma once
#include "engine/core/Math.h"
#include "engine/ui/Affine2.h"

#include <array>

namespace wp {

// Whether a canvas point lies inside a (possibly rotated) rectangle given in element space.
inline bool UiRectContains(const Affine2& toCanvas, const Rect& localRect, Vec2 canvasPoint)
{
    if (toCanvas.Determinant() == 0)
        return false;
    Vec2 p = toCanvas.Inverse().Apply(canvasPoint);
    return p.x >= localRect.x && p.x <= localRect.x + localRect.w && p.y >= localRect.y && p.y <= localRect.y + localRect.h;
}

// The part of an element's geometry that hit testing needs: how element space maps to the canvas
// and the rectangle in it (UiGeometry below adds the corners and bounds, several times the work).
struct UiFrame {
    Affine2 toCanvas {};
    Rect localRect {};

    bool Contains(Vec2 canvasPoint) const { return UiRectContains(toCanvas, localRect, canvasPoint); }
    bool operator==(const UiFrame&) const = default;
    // Axis-aligned bounds on the canvas.
    Rect Bounds() const
    {
        const Rect& r = localRect;
        Vec2 c[4] = { toCanvas.Apply({ r.x, r.y }), toCanvas.Apply({ r.x + r.w, r.y }), toCanvas.Apply({ r.x + r.w, r.y + r.h }),
            toCanvas.Apply({ r.x, r.y + r.h }) };
        float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
        for (const Vec2& v : c) {
            minX = v.x < minX ? v.x : minX;
            maxX = v.x > maxX ? v.x : maxX;
            minY = v.y < minY ? v.y : minY;
            maxY = v.y > maxY ? v.y : maxY;
        }
        return { minX, minY, maxX - minX, maxY - minY };
    }
};

// Where a UI element lies on the canvas. Canvas space: units of the 1080×1920 reference canvas,
// origin top left, y down (the space of the automation protocol and of the renderer before it
// scales to pixels). Element space: origin at the element's pivot, y up, unscaled, the space its
// rect transform is defined in.
struct UiGeometry {
    bool onCanvas { false };  // false: the object has no canvas above it; the rest is empty
    Affine2 toCanvas {};      // element space -> canvas space (scale, rotation and the y flip)
    Rect localRect {};        // the element's rectangle in element space (x, y = lower left corner)
    // The rectangle's corners in canvas space: top left, top right, bottom right, bottom left
    // (of the element as it stands; with a rotation they are not axis aligned).
    std::array<Vec2, 4> corners {};
    Rect rect {};             // axis-aligned bounds of the corners, canvas space
    float rotation { 0 };     // degrees, counter-clockwise as seen on screen (sum of the chain)
    Vec2 scale { 1, 1 };      // product of the local scales of the chain

    // Canvas point of a point of the rectangle given in 0..1: u left to right, v bottom to top
    // (the UV convention of the engine we mirror; a texture whose rows run top down samples
    // at (u, 1 - v)).
    Vec2 PointAt(float u, float v) const
    {
        return toCanvas.Apply({ localRect.x + u * localRect.w, localRect.y + v * localRect.h });
    }
    // Canvas point -> element space.
    Vec2 ToLocal(Vec2 canvasPoint) const { return toCanvas.Inverse().Apply(canvasPoint); }
    // Whether a canvas point lies inside the element's (possibly rotated) rectangle.
    bool Contains(Vec2 canvasPoint) const { return onCanvas && UiRectContains(toCanvas, localRect, canvasPoint); }
    UiFrame Frame() const { return { toCanvas, localRect }; }
};

} // namespace wp
