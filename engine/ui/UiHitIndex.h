#pragma once
#include "engine/ui/UiGeometry.h"

#include <cstdint>
#include <vector>

namespace wp {

class Canvas;
class Object;

// Where touches can land, kept from one touch to the next: for each root canvas, its touchable
// elements front to back, each with the map from the canvas into its own space, its rectangle
// there and the clip of the masks above it. A touch on a canvas that has not changed since the
// last one scans that list; walking the tree instead waits on memory for every element, which
// on a big screen is most of a touch's cost. A canvas's list is rebuilt when its subtree reports
// a change (Object::SubtreeChanged), so it always gives what a walk of the tree would give. It is
// kept in parts, one per child of the canvas (a screen, a popup, a banner): a part whose subtree
// did not change and that stands where it stood is kept as it is, so an animated popup does not
// make the screen under it be walked again.
class UiHitIndex {
public:
    // The front-most touchable element under a canvas point, over the root canvases in drawing
    // order (the last one is in front), or null.
    Object* Raycast(const std::vector<Canvas*>& roots, Vec2 canvasPoint);
    // Builds now the lists of the canvases that changed since their last build, so that the next
    // touch finds them ready.
    void Prepare(const std::vector<Canvas*>& roots);
    // How many times a canvas's list was built.
    uint64_t Builds() const { return _builds; }

private:
    // Bounds a touch must lie within: the element's rectangle in its own space, the clip of the
    // masks above it on the canvas (unbounded without one).
    struct Bounds {
        float x0, y0, x1, y1;
    };
    struct Entry {
        Affine2 toElement; // canvas space -> element space
        Bounds rect;
        Bounds clip;
        Object* object;
    };
    // One child of the canvas and its subtree's entries, taken under the clip of the canvas.
    struct Part {
        const Object* top { nullptr };
        Bounds clip {};
        std::vector<Entry> entries;
    };
    struct CanvasIndex {
        const Canvas* canvas { nullptr };
        const Object* root { nullptr };
        UiFrame frame {};
        std::vector<Part> parts; // front to back
        std::vector<Entry> own;  // the canvas element itself, behind its children
    };

    static void Collect(const Object& o, const UiFrame& f, Bounds clip, std::vector<Entry>& out);
    static Bounds Clipped(Bounds clip, const UiFrame& masking);
    static void AddEntry(const Object& o, const UiFrame& f, Bounds clip, std::vector<Entry>& out);
    static Object* Find(const std::vector<Entry>& entries, Vec2 p);
    void Rebuild(CanvasIndex& index);
    // The canvas's lists, rebuilt if it changed; null when the canvas takes no touches.
    const CanvasIndex* Current(const Canvas* canvas);
    void SetRoots(const std::vector<Canvas*>& roots);

    std::vector<const Canvas*> _roots;
    std::vector<CanvasIndex> _canvases;
    std::vector<Part> _previous; // the parts of the last build, while a canvas is rebuilt
    uint64_t _builds { 0 };
};

} // namespace wp
