#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace wp {

// Runs onClick when a touch that went down on it comes up on it, while it is interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // What a tap does, for code that wants to click without a touch.
    void Press();
};

} // namespace wp
