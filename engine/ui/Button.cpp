/*
 * Puts touch clicks and clicks from code through the same active-and-interactable check before
 * onClick runs.
 */
#include "engine/ui/Button.h"

namespace wp {

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press()
{
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    onClick.Invoke();
}

} // namespace wp
