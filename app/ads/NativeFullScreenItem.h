#pragma once
#include "engine/core/Component.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <vector>

namespace wp {
class Button;
}

// The full-screen native view shown after an interstitial: its content (a native ad view with its
// loader) comes with the template. Both close buttons appear 3 seconds of real time after it
// opens, also while the game is paused or slowed.
class NativeFullScreenItem : public wp::Component {
public:
    static constexpr float CloseButtonsAfterSeconds = 3;

    wp::UiRef<wp::Button> _closeBtn;
    wp::UiRef<wp::Button> _closeBtnTimeout;
    // Run once, in order, when the view is closed.
    std::vector<std::function<void()>> CloseAction;

    // Hides the view and runs CloseAction; the full-screen native then forgets its callback.
    void Close();
    bool IsClosed() const { return _closed; }

protected:
    void Start() override;

private:
    void ShowButtons();

    bool _closed { false };
    wp::ScopedTween _buttonsTimer;
};
