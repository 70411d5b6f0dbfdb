#pragma once
#include "engine/core/Math.h"

namespace wp {

// Where the 1080×1920 reference canvas lands in an output of some pixel size: one uniform scale,
// centred (bars on the sides or above and below when the aspect differs).
struct CanvasViewport {
    float scale { 1 };
    Vec2 offset {};
    Rect screenRect { 0, 0, 1080, 1920 }; // the canvas's area in output pixels

    static CanvasViewport Fit(int outputWidth, int outputHeight, Vec2 reference = { 1080, 1920 })
    {
        CanvasViewport v;
        float sx = static_cast<float>(outputWidth) / reference.x;
        float sy = static_cast<float>(outputHeight) / reference.y;
        v.scale = sx < sy ? sx : sy;
        v.offset = { (static_cast<float>(outputWidth) - reference.x * v.scale) / 2,
            (static_cast<float>(outputHeight) - reference.y * v.scale) / 2 };
        v.screenRect = { v.offset.x, v.offset.y, reference.x * v.scale, reference.y * v.scale };
        return v;
    }

    Vec2 ToScreen(Vec2 canvas) const { return { offset.x + canvas.x * scale, offset.y + canvas.y * scale }; }
    Vec2 ToCanvas(Vec2 screen) const
    {
        return scale > 0 ? Vec2 { (screen.x - offset.x) / scale, (screen.y - offset.y) / scale } : Vec2 {};
    }
};

} // namespace wp
