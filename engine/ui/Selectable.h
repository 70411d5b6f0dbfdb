#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiRef.h"

namespace wp {

// Base of the controls (Button, Slider, InputField): the interactable switch and the colour
// tint of the target graphic (pressed and disabled states).
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on);
    // Interactable itself and not inside a non-interactable canvas group.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }

    // The graphic that shows the state (defaults to the graphic on the same object).
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic) { _targetGraphic = graphic; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

    static constexpr float kPressedTint = 200.f / 255.f;
    static constexpr float kDisabledTint = 200.f / 255.f;
    static constexpr float kDisabledAlpha = 0.5f;

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void UpdateTint();

private:
    bool _interactable { true };
    bool _pressed { false };
    UiRef<Graphic> _targetGraphic;
};

} // namespace wp
