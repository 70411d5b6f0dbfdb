#pragma once
#include "engine/ui/UiGeometry.h"

#include <vector>

namespace wp {

class Canvas;
class Graphic;
class Object;

// One graphic to draw, in draw order (parents before children, earlier siblings first).
struct UiDrawItem {
    Object* object { nullptr };
    Graphic* graphic { nullptr }; // an Image, RawImage or Text: see graphic->Kind()
    UiGeometry geometry {};       // canvas space
    float groupAlpha { 1 };       // canvas groups above and on the object, multiplied
    float alpha { 1 };            // groupAlpha × the graphic's colour alpha (what find reports)
    bool clipped { false };       // a RectMask above: draw only inside clip
    Rect clip {};                 // canvas space
    bool raycastable { false };   // raycast target, not under a click-through group
};

// The graphics of one root canvas.
struct UiCanvasDraw {
    Canvas* canvas { nullptr };
    std::vector<UiDrawItem> items;
};

// Everything the UI draws this frame: root canvases in drawing order (Camera mode first, then
// Overlay; each by sortingOrder then enable order). Inactive objects, disabled graphics and
// hidden subtrees (canvas-group alpha 0 and click-through) are left out; other fully transparent
// items are kept (they still block touches), so the renderer should skip items whose alpha is 0.
struct UiDrawList {
    std::vector<UiCanvasDraw> canvases;
    size_t ItemCount() const
    {
        size_t n = 0;
        for (auto& c : canvases)
            n += c.items.size();
        return n;
    }
};

} // namespace wp
