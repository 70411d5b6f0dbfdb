#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace wp {

class Object;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between min and max (0..1 by default) set by touching or dragging along the slider.
// The fill rectangle's anchors (or, for a Filled image, its fill amount) and the handle's
// anchors follow the value.
class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    UiEvent<float> onValueChanged;
    UiEvent<> onPointerDown; // the user starts touching the slider (a seek begins)
    UiEvent<> onPointerUp;   // the user lets go

    float Value() const { return _value; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;
    void SetNormalizedValue(float value) { SetValue(_min + (_max - _min) * value); }
    float MinValue() const { return _min; }
    float MaxValue() const { return _max; }
    void SetRange(float min, float max);
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool on) { _wholeNumbers = on; }
    SliderDirection Direction() const { return _direction; }
    void SetDirection(SliderDirection d) { _direction = d; }

    Object* FillRect() const { return _fillRect.Get(); }
    void SetFillRect(Object* fill);
    Object* HandleRect() const { return _handleRect.Get(); }
    void SetHandleRect(Object* handle);

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

private:
    void Set(float value, bool notify);
    float ClampValue(float v) const;
    void UpdateVisuals();
    void UpdateFromPointer(Vec2 canvasPoint);
    UiRef<Object> _fillRect;
    UiRef<Object> _handleRect;
    float _value { 0 };
    float _min { 0 };
    float _max { 1 };
    bool _wholeNumbers { false };
    SliderDirection _direction { SliderDirection::LeftToRight };
};

} // namespace wp
