/*
 * Keeps a control's pressed and interactable state and shows it as a tint on one graphic. Pointer
 * events, the switch and disabling change the state, then call UpdateTint. That recomputes the
 * colour from the current state, so repeated calls do no harm.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransformUtility.h"

namespace wp {

void Selectable::Awake()
{
    // A graphic assigned before Awake is kept.
    if (!_targetGraphic)
        _targetGraphic = GetObject()->GetComponent<Graphic>();
    UpdateTint();
}

void Selectable::SetInteractable(bool on)
{
    _interactable = on;
    // Ends a press in progress, so switching back on does not bring the pressed tint back.
    if (!on)
        _pressed = false;
    UpdateTint();
}

bool Selectable::IsInteractable() const
{
    return _interactable && GetObject() && RectTransformUtility::GroupsAllowInteraction(*GetObject());
}

Graphic* Selectable::TargetGraphic() const { return _targetGraphic.Get(); }

void Selectable::OnPointerDown(PointerEventData&)
{
    if (!IsInteractable())
        return;
    _pressed = true;
    UpdateTint();
}

void Selectable::OnPointerUp(PointerEventData&)
{
    _pressed = false;
    UpdateTint();
}

// Canvas groups above can change without telling the control, so the tint is refreshed once a
// frame before drawing.
void Selectable::LateUpdate() { UpdateTint(); }

void Selectable::OnDisable()
{
    _pressed = false;
    UpdateTint();
}

void Selectable::UpdateTint()
{
    Graphic* g = _targetGraphic.Get();
    if (!g)
        return;
    // Tested before _pressed, which can still be true when a canvas group turns interaction off
    // mid-press.
    if (!IsInteractable())
        g->SetTint({ kDisabledTint, kDisabledTint, kDisabledTint, kDisabledAlpha });
    else if (_pressed)
        g->SetTint({ kPressedTint, kPressedTint, kPressedTint, 1 });
    else
        g->SetTint({});
}

} // namespace wp
