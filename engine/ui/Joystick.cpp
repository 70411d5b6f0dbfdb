/*
 * Turns the touch held on the joystick into a direction and places the handle to match. Press and
 * drag both end in Follow, which scales the touch by the base's half size, applies the dead zone,
 * and stores the result that the getters return. Release and disabling both end in Reset, so
 * neither the direction nor the handle stays deflected.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransformUtility.h"

namespace wp {

void Joystick::OnPointerDown(PointerEventData& e)
{
    _held = true;
    Follow(e.position);
}

void Joystick::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Joystick::OnDrag(PointerEventData& e)
{
    if (_held)
        Follow(e.position);
}

void Joystick::OnPointerUp(PointerEventData&) { Reset(); }

void Joystick::OnDisable() { Reset(); }

void Joystick::Follow(Vec2 canvasPoint)
{
    UiGeometry g = RectTransformUtility::Geometry(*GetObject());
    if (!g.onCanvas)
        return;
    Vec2 radius { g.localRect.w / 2, g.localRect.h / 2 };
    if (radius.x <= 0 || radius.y <= 0)
        return;
    // Element space: origin at the base's pivot, y up.
    Vec2 local = g.ToLocal(canvasPoint);
    Vec2 centre { g.localRect.x + radius.x, g.localRect.y + radius.y };
    // Each axis is divided by its own radius: on a base 200 wide and 100 high, a touch 50 right of
    // the centre gives x = 0.5, and 50 above it gives y = 1.
    Vec2 input { (local.x - centre.x) / radius.x, (local.y - centre.y) / radius.y };
    float length = input.Length();
    if (length <= _deadZone)
        input = {};
    else if (length > 1)
        input = input * (1 / length);
    _input = input;
    if (Object* h = _handle.Get())
        h->GetTransform().anchoredPosition = { input.x * radius.x * _handleRange, input.y * radius.y * _handleRange };
}

void Joystick::Reset()
{
    _held = false;
    _input = {};
    if (Object* h = _handle.Get())
        h->GetTransform().anchoredPosition = {};
}

} // namespace wp
