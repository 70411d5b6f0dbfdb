#pragma once
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
class Object;
} // namespace wp

// The slide-out toggle of the character panel: its button slides the tray in from the right edge
// (anchored x -28: centred under the round button, clear of the screen's edge) or out of sight
// (anchored x 250) over half a second. onShow is raised when the
// slide in starts and again when it ends, onHide when the slide out ends.
class ScalerButton : public wp::Component {
public:
    static constexpr float kShownX = -28;
    static constexpr float kHiddenX = 250;
    static constexpr float kSlideSeconds = 0.5f;

    wp::UiEvent<> onShow;
    wp::UiEvent<> onHide;
    wp::Vec2 _defaultSizeDelta { 163, 163 };
    wp::Vec2 _extendSizeDelta { 163, 500 };
    wp::UiRef<wp::Object> _rectButton;
    wp::UiRef<wp::Button> _showButton;

    void OnShowButtonClicked();
    // Closes the panel at once: out of sight, at its small size.
    void Hide();
    bool IsShowing() const { return _isShowing; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _isShowing { false };
    wp::Connection _showClicked;
};
