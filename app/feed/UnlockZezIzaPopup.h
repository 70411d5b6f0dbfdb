#pragma once
#include "app/shell/AnimatedPopup.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
class Runtime;
} // namespace wp

// Tells the user that the short videos are open now; confirm leaves the call and chat screens
// for the feed, close just closes.
class UnlockZezIzaPopup : public AnimatedPopup {
public:
    static constexpr float kMoveDuration = 0.35f;

    wp::UiRef<wp::Button> _btnClose;
    wp::UiRef<wp::Button> _btnConfirm;

    UnlockZezIzaPopup() { _moveDuration = kMoveDuration; }

    void OnInit(UIManager* uiManager) override;
    void ClickClose();
    void ClickConfirm();

    // The view's template, registered under "Prefabs/UnlockZezIzaPopup".
    static wp::Object* Build(wp::Object* parent);
    static void Register(wp::Runtime& runtime);
};
