#pragma once
#include "app/shell/AnimatedPopup.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
}

// Tells the user that the short-video feed opens after a first finished video call. Its panel
// (_panel) pops in over _moveDuration, which the authored view sets; both buttons just close it.
class CannotZezizaPopup : public AnimatedPopup {
public:
    wp::UiRef<wp::Button> _btnClose;
    wp::UiRef<wp::Button> _btnConfirm;

    void OnInit(UIManager* uiManager) override;

private:
    void Close();
};
