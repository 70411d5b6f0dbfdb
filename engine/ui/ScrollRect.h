#pragma once
#include "engine/core/Component.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiRef.h"

namespace wp {

class Object;

// A scroll view: drags move the content inside the viewport (clamped to the content's bounds)
// and the content keeps moving with inertia after the touch lifts. The viewport (itself unless
// set) should carry a RectMask so that rows outside it are clipped.
// Normalised positions: vertical 1 = top, 0 = bottom; horizontal 0 = left, 1 = right.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    UiEvent<Vec2> onValueChanged; // normalised position (x, y)

    Object* Content() const { return _content.Get(); }
    void SetContent(Object* content) { _content = content; }
    Object* Viewport() const;
    void SetViewport(Object* viewport) { _viewport = viewport; }
    bool Vertical() const { return _vertical; }
    void SetVertical(bool on) { _vertical = on; }
    bool Horizontal() const { return _horizontal; }
    void SetHorizontal(bool on) { _horizontal = on; }
    bool Inertia() const { return _inertia; }
    void SetInertia(bool on) { _inertia = on; }
    // Fraction of the velocity kept after one second.
    float DecelerationRate() const { return _decelerationRate; }
    void SetDecelerationRate(float rate) { _decelerationRate = rate; }
    float ScrollSensitivity() const { return _scrollSensitivity; }
    void SetScrollSensitivity(float s) { _scrollSensitivity = s; }

    // Reading or setting lays out pending changes first, so the value is exact at once.
    float VerticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value);
    float HorizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value);
    Vec2 Velocity() const { return _velocity; }
    void StopMovement() { _velocity = {}; }
    bool IsDragging() const { return _dragging; }

    // Mouse wheel: positive moves the content down (shows what is above).
    void Scroll(float amount);

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    // After each layout pass (UiSystem): inertia and clamping, with the frame's real delta.
    void AfterLayout(float unscaledDelta);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Bounds {
        Vec2 min;
        Vec2 max;
        Vec2 Size() const { return max - min; }
    };
    bool ComputeBounds(Bounds& view, Bounds& content) const;
    Vec2 ClampOffset(const Bounds& view, const Bounds& content, Vec2 delta) const;
    float NormalizedPosition(int axis);
    void SetNormalizedPosition(float value, int axis);
    void MoveContent(Vec2 anchored);
    void FollowRecycledRows();
    bool ViewportLocal(Vec2 canvasPoint, Vec2& local) const;

    UiRef<Object> _content;
    UiRef<Object> _viewport;
    bool _vertical { true };
    bool _horizontal { false };
    bool _inertia { true };
    float _decelerationRate { 0.135f };
    float _scrollSensitivity { 1 };
    bool _dragging { false };
    Vec2 _pointerStartLocal {};
    Vec2 _contentStart {};
    Vec2 _velocity {};
    Vec2 _prevContentPos {};
    bool _hasPrev { false };
};

} // namespace wp
