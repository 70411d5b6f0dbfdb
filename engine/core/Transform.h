#pragma once
#include "engine/core/Math.h"

namespace wp {

// Placement of an object relative to its parent. The 3D part (position, rotation, scale) serves
// scene objects; the rect part (anchors, pivot, anchored position, size delta) serves UI elements,
// whose canvas rectangles engine/ui computes from it.
struct Transform {
    Vec3 localPosition {};
    Vec3 localEulerAngles {}; // degrees, applied Z, X, Y like the usual engine convention
    Vec3 localScale { 1, 1, 1 };

    Vec2 anchorMin { 0.5f, 0.5f };
    Vec2 anchorMax { 0.5f, 0.5f };
    Vec2 pivot { 0.5f, 0.5f };
    Vec2 anchoredPosition {}; // y up, like the rect convention of the runtime we mirror
    Vec2 sizeDelta { 100, 100 };

    // Stretches the element over its parent (anchors 0..1, no offsets).
    void StretchToParent()
    {
        anchorMin = { 0, 0 };
        anchorMax = { 1, 1 };
        pivot = { 0.5f, 0.5f };
        anchoredPosition = {};
        sizeDelta = {};
        localPosition.z = 0;
    }

    bool operator==(const Transform&) const = default;
};

} // namespace wp
