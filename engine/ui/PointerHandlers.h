#pragma once
#include "engine/core/Math.h"

#include <memory>

namespace wp {

class Object;

// One touch (or the mouse) as the input router hands it to widgets. Positions are canvas
// space (origin top left, y down).
struct PointerEventData {
    int pointerId { 0 };
    Vec2 position {};
    Vec2 pressPosition {};
    Vec2 delta {};               // since the previous event of this touch
    Object* hit { nullptr };     // top-most element under the touch now
    Object* pressed { nullptr }; // element that took the press
    bool dragging { false };
    // An InitializePotentialDrag handler may turn this off to start dragging at once (sliders,
    // the joystick).
    bool useDragThreshold { true };
    bool eligibleForClick { true };
};

// Widgets implement the parts they react to. The router sends each event to the first object,
// from the touched element up to the root, that has a handler of that kind, and to every
// handler of that kind on that object.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

} // namespace wp
