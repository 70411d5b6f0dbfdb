#pragma once
#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Slider;
}

namespace MusicPlayerSpace {

// The position slider of the sound board: reports the user's press, release and every value the
// user sets. The player's own progress is shown with ShowProgress, which tells nobody, so that a
// playing clip is never sought by its own progress display.
class SliderMusic : public wp::Component {
public:
    wp::UiEvent<float> onValueChanged;
    wp::UiEvent<> onStartValueChanged;
    wp::UiEvent<> onEndValueChanged;
    wp::UiRef<wp::Slider> _slider;

    // Sets the value and reports it (onValueChanged), as a user's move would.
    void UpdateSlider(float value);
    // Sets the value without reporting it.
    void ShowProgress(float value);
    float Value() const;

protected:
    void Awake() override;
};

} // namespace MusicPlayerSpace
