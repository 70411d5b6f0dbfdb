#pragma once
#include "engine/core/Math.h"
#include "engine/ui/UiGeometry.h"

namespace wp {

class Object;
class Canvas;

// Rect-transform math. Every object under a canvas is a UI element whose rectangle follows from
// its Transform's rect part (anchors, pivot, anchored position with y up, size delta), its local
// scale and z rotation, and its parent's rectangle. A root canvas's rectangle is the whole
// reference canvas, whatever its own transform says.
class RectTransformUtility {
public:
    // The canvas an object belongs to (the nearest enabled Canvas on it or above it), or null.
    static Canvas* CanvasOf(const Object& object);
    static Canvas* RootCanvasOf(const Object& object);

    static UiGeometry Geometry(const Object& object);
    // Geometry of a child from its parent's, without walking up again (draw list, routing).
    static UiGeometry ChildGeometry(const UiGeometry& parent, const Object& child);
    // The same reduced to what hit testing needs (routing walks every element of a screen).
    static UiFrame ChildFrame(const UiFrame& parent, const Object& child);
    // Canvas rectangle [x, y, w, h], origin top left, y down; empty when not on a canvas.
    static Rect CanvasRect(const Object& object) { return Geometry(object).rect; }

    // The element's own rectangle size (unscaled): parent size × (anchorMax − anchorMin) + sizeDelta.
    static Vec2 RectSize(const Object& object);
    // Size of the parent's rectangle (the reference canvas for a root canvas's children).
    static Vec2 ParentRectSize(const Object& object);
    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors and the pivot in place.
    static void SetSizeWithCurrentAnchors(Object& object, int axis, float size);

    // The pivot's position in the parent's element space (the engine's localPosition of a rect
    // transform) and its inverse: moving an element by local position rewrites its anchored
    // position.
    static Vec2 LocalPosition(const Object& object);
    static void SetLocalPosition(Object& object, Vec2 position);

    // Canvas group alpha of the object and its ancestors (groups multiply; a group that ignores
    // its parents stops the walk) times the alpha of the object's own graphic colour.
    static float EffectiveAlpha(const Object& object);
    // Canvas-group alpha alone (what the renderer multiplies each colour by).
    static float GroupAlpha(const Object& object);
    // False when a canvas group on the object or above it has blocksRaycasts off.
    static bool GroupsBlockRaycasts(const Object& object);
    // False when a canvas group on the object or above it is not interactable.
    static bool GroupsAllowInteraction(const Object& object);
};

} // namespace wp
