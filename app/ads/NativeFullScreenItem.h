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
    // The name of the view's root object.
    static constexpr const char* ObjectName = "NativeFullScreenItem";

    wp::UiRef<wp::Button> _closeBtn;
    wp::UiRef<wp::Button> _closeBtnTimeout;
    // Run once, in order, when the view is closed.
    std::vector<std::function<void()>> CloseAction;
    // Run after CloseAction, given by the full-screen native that shows the view: it forgets its
    // callback then.
    std::function<void()> onClosed;

    // Hides the view, runs CloseAction, then onClosed.
    void Close();
    bool IsClosed() const { return _closed; }

protected:
    void Start() override;

private:
    void ShowButtons();

    bool _closed { false };
    wp::ScopedTween _buttonsTimer;
};
