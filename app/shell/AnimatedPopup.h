#pragma once
#include "app/shell/PopupBase.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Object;
}

// A popup whose panel pops in: on show, the panel's running animations stop, its scale drops
// to 0 and grows to 1 over _moveDuration seconds with the out-back (overshooting) ease. Hiding is
// immediate (the base OnHide).
class AnimatedPopup : public PopupBase {
public:
    void OnShow() override;

    wp::Object* Panel() const { return _panel.Get(); }
    void SetPanel(wp::Object* panel) { _panel = panel; }
    float MoveDuration() const { return _moveDuration; }
    void SetMoveDuration(float seconds) { _moveDuration = seconds; }

protected:
    wp::UiRef<wp::Object> _panel;
    float _moveDuration { 0.35f };
};
