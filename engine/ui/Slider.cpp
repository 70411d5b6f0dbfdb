/*
 * Holds one value within a range and mirrors it in the anchors of a fill and a handle. Value
 * changes, from code or from touch, go through Set, which clamps, drops unchanged values, updates
 * the visuals and then notifies. A touch becomes a fraction of the containing rectangle, then a
 * value through SetNormalizedValue, so it obeys the same rules.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace wp {

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

// An empty range gives 0 instead of dividing by zero. A reversed range works too: from 10 to 0,
// the value 7 gives -3 / -10 = 0.3.
float Slider::NormalizedValue() const { return _max == _min ? 0 : std::clamp((_value - _min) / (_max - _min), 0.f, 1.f); }

void Slider::SetRange(float min, float max)
{
    _min = min;
    _max = max;
    Set(_value, true);
    // Set returns early when the value still fits, yet its fraction may have changed: 5 in 0..10
    // is 0.5, but in 0..20 it is 0.25.
    UpdateVisuals();
}

void Slider::SetFillRect(Object* fill)
{
    _fillRect = fill;
    UpdateVisuals();
}

void Slider::SetHandleRect(Object* handle)
{
    _handleRect = handle;
    UpdateVisuals();
}

float Slider::ClampValue(float v) const
{
    // std::clamp requires lo <= hi, so a reversed range is sorted first.
    float lo = std::min(_min, _max), hi = std::max(_min, _max);
    v = std::clamp(v, lo, hi);
    if (_wholeNumbers)
        v = std::round(v);
    return v;
}

void Slider::Set(float value, bool notify)
{
    float v = ClampValue(value);
    // Compared after clamping, so dragging on past the end doesn't notify again.
    if (v == _value)
        return;
    _value = v;
    // Drawn before notifying, so listeners find the fill and handle already in place.
    UpdateVisuals();
    if (notify)
        onValueChanged.Invoke(_value);
}

void Slider::UpdateVisuals()
{
    int axis = (_direction == SliderDirection::LeftToRight || _direction == SliderDirection::RightToLeft) ? 0 : 1;
    bool reverse = _direction == SliderDirection::RightToLeft || _direction == SliderDirection::TopToBottom;
    float n = NormalizedValue();
    auto setAxis = [axis](Vec2& v, float value) { (axis == 0 ? v.x : v.y) = value; };
    if (Object* fill = _fillRect.Get()) {
        Transform t = std::as_const(*fill).GetTransform();
        // Starts from the whole container and trims one edge: at 0.3, LeftToRight spans 0..0.3 and
        // RightToLeft 0.7..1. A Filled image keeps the full span, as its fill amount does the
        // cutting.
        Vec2 min { 0, 0 }, max { 1, 1 };
        auto* image = fill->GetComponent<Image>();
        if (image && image->Type() == ImageType::Filled)
            image->SetFillAmount(n);
        else if (reverse)
            setAxis(min, 1 - n);
        else
            setAxis(max, n);
        t.anchorMin = min;
        t.anchorMax = max;
        fill->SetTransform(t);
    }
    if (Object* handle = _handleRect.Get()) {
        Transform t = std::as_const(*handle).GetTransform();
        Vec2 min { 0, 0 }, max { 1, 1 };
        // Both anchors meet at one point along the axis, so the handle keeps its own size there,
        // while it stretches across the other axis.
        setAxis(min, reverse ? 1 - n : n);
        setAxis(max, reverse ? 1 - n : n);
        t.anchorMin = min;
        t.anchorMax = max;
        handle->SetTransform(t);
    }
}

void Slider::UpdateFromPointer(Vec2 canvasPoint)
{
    // The handle and the fill move inside their containers; the value is the touch's place in
    // that container along the slider's axis.
    Object* area = nullptr;
    if (Object* h = _handleRect.Get())
        area = h->Parent();
    if (!area)
        if (Object* f = _fillRect.Get())
            area = f->Parent();
    if (!area)
        area = GetObject();
    UiGeometry g = RectTransformUtility::Geometry(*area);
    if (!g.onCanvas)
        return;
    Vec2 local = g.ToLocal(canvasPoint);
    int axis = (_direction == SliderDirection::LeftToRight || _direction == SliderDirection::RightToLeft) ? 0 : 1;
    float size = axis == 0 ? g.localRect.w : g.localRect.h;
    if (size <= 0)
        return;
    // Subtracting the rectangle's origin makes the distance start at its edge: with x = -100,
    // width 200 and a touch at 50, 150 / 200 = 0.75, which a reversed direction turns into 0.25.
    float n = std::clamp(((axis == 0 ? local.x - g.localRect.x : local.y - g.localRect.y)) / size, 0.f, 1.f);
    if (_direction == SliderDirection::RightToLeft || _direction == SliderDirection::TopToBottom)
        n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e)
{
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    Selectable::OnPointerDown(e);
    // Invoked before the value moves, so listeners hear of the touch ahead of the first
    // onValueChanged it causes.
    onPointerDown.Invoke();
    UpdateFromPointer(e.position);
}

void Slider::OnPointerUp(PointerEventData& e)
{
    // Read before the base handler runs, as that may change the pressed state. Only a release that
    // ends a press is reported.
    bool wasPressed = IsPressed();
    Selectable::OnPointerUp(e);
    if (wasPressed)
        onPointerUp.Invoke();
}

// Without the threshold, the value follows even the smallest movement.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& e)
{
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    UpdateFromPointer(e.position);
}

} // namespace wp
