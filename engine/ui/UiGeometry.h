#pragma once
#include "engine/core/Math.h"
#include "engine/ui/Affine2.h"

#include <array>

namespace wp {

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
    bool Contains(Vec2 canvasPoint) const
    {
        if (!onCanvas)
            return false;
        Vec2 p = ToLocal(canvasPoint);
        return toCanvas.Determinant() != 0 && p.x >= localRect.x && p.x <= localRect.x + localRect.w
            && p.y >= localRect.y && p.y <= localRect.y + localRect.h;
    }
};

} // namespace wp
