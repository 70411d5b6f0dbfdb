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
    auto self = Weak();
    auto me = [self]() -> SliderMusic* {
        auto alive = self.lock();
        return alive ? static_cast<SliderMusic*>(alive.get()) : nullptr;
    };
    slider->onPointerDown.AddListener([me] {
        if (auto* s = me())
            s->onStartValueChanged.Invoke();
    });
    slider->onPointerUp.AddListener([me] {
        if (auto* s = me())
            s->onEndValueChanged.Invoke();
    });
    slider->onValueChanged.AddListener([me](float value) {
        if (auto* s = me())
            s->onValueChanged.Invoke(value);
    });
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

float SliderMusic::Value() const { return _slider ? _slider->Value() : 0.f; }

} // namespace MusicPlayerSpace
