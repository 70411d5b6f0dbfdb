#pragma once
#include "engine/core/Component.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiRef.h"

namespace wp {

class Object;

// A fixed on-screen joystick: its own rectangle is the base, the handle follows the held touch
// within the base's radius. Direction() has length ≤ 1, y up (pushing up gives y > 0).
class Joystick : public Component,
                 public IPointerDownHandler,
                 public IInitializePotentialDragHandler,
                 public IDragHandler,
                 public IPointerUpHandler {
public:
    Vec2 Direction() const { return _input; }
    float Horizontal() const { return _input.x; }
    float Vertical() const { return _input.y; }
    bool IsHeld() const { return _held; }

    Object* Handle() const { return _handle.Get(); }
    void SetHandle(Object* handle) { _handle = handle; }
    // How far the handle travels, as a fraction of the base's radius.
    void SetHandleRange(float range) { _handleRange = range; }
    // Inputs shorter than this read as zero.
    void SetDeadZone(float deadZone) { _deadZone = deadZone; }

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

protected:
    void OnDisable() override;

private:
    void Follow(Vec2 canvasPoint);
    void Reset();
    UiRef<Object> _handle;
    float _handleRange { 1 };
    float _deadZone { 0 };
    Vec2 _input {};
    bool _held { false };
};

} // namespace wp
