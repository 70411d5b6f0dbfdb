#pragma once
#include "engine/core/Component.h"
#include "engine/platform/LocalConsent.h"
#include "engine/ui/UiRef.h"

#include <functional>

namespace wp {
class Button;
class Object;
class Runtime;
} // namespace wp

// The consent form of our consent service: "Your privacy" with Agree and Decline. It can come up
// while the loading scene runs, before the UI manager exists, so it lives on a canvas of its own
// that survives the scene change and is drawn over the app and its ads (toasts stay on top).
class ConsentFormPopup : public wp::Component {
public:
    static constexpr int SortingOrder = 31500;
    using Answer = std::function<void(bool accepted)>;

    // Shows the form; answer runs once, with the user's choice, and the form hides.
    void Show(Answer answer);
    void Hide();
    bool IsShowing() const { return _isShowing; }

    void OnClickAccept();
    void OnClickDecline();

    // The popup of this runtime, built (hidden) on first use.
    static ConsentFormPopup* Get(wp::Runtime& runtime);
    // What LocalConsent::SetFormPresenter wants: shows this runtime's popup.
    static wp::LocalConsent::Presenter Presenter(wp::Runtime& runtime);

private:
    static ConsentFormPopup* Build(wp::Runtime& runtime);
    void Answered(bool accepted);

    wp::UiRef<wp::Object> _panel;
    wp::UiRef<wp::Button> _btnAccept;
    wp::UiRef<wp::Button> _btnDecline;
    Answer _answer;
    bool _isShowing { false };
};
