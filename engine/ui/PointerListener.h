#pragma once
#include "engine/core/Component.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiEvent.h"

namespace wp {

// Touch callbacks for app code that needs more than a click (press-and-hold, "any touch
// restarts the timer"). Needs a raycast-target graphic on the object or under it.
class PointerListener : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    UiEvent<const PointerEventData&> onDown;
    UiEvent<const PointerEventData&> onUp;
    UiEvent<const PointerEventData&> onClick;

    void OnPointerDown(PointerEventData& e) override { onDown.Invoke(e); }
    void OnPointerUp(PointerEventData& e) override { onUp.Invoke(e); }
    void OnPointerClick(PointerEventData& e) override { onClick.Invoke(e); }
};

} // namespace wp
