/*
 * Relays the slider's press, release and value changes to this component's own events, hooked up
 * in Awake, and lets other code move the slider with or without a report.
 */
#include "app/soundboard/SliderMusic.h"

#include "engine/core/Object.h"
#include "engine/ui/Slider.h"

namespace MusicPlayerSpace {

void SliderMusic::Awake()
{
    if (!_slider)
        _slider = GetObject()->GetComponent<wp::Slider>();
    wp::Slider* slider = _slider.Get();
    if (!slider)
        return;
    Own(slider->onPointerDown.AddListener([this] { onStartValueChanged.Invoke(); }));
    Own(slider->onPointerUp.AddListener([this] { onEndValueChanged.Invoke(); }));
    Own(slider->onValueChanged.AddListener([this](float value) { onValueChanged.Invoke(value); }));
}

void SliderMusic::UpdateSlider(float value)
{
    if (auto* slider = _slider.Get())
        slider->SetValue(value);
}

void SliderMusic::ShowProgress(float value)
{
    if (auto* slider = _slider.Get())
        slider->SetValueWithoutNotify(value);
}

// Without a slider the position reads 0, just as the two setters then do nothing.
float SliderMusic::Value() const { return _slider ? _slider->Value() : 0.f; }

} // namespace MusicPlayerSpace
