/*
 * Builds the consent form in code, shows it with a pop-in and passes the user's choice to a
 * callback. The consent service gets a Presenter, which finds or builds the popup through Get and
 * calls Show with the answer callback. Both buttons end in Answered, which hides the form and then
 * runs the stored callback. _isShowing decides whether a click still counts.
 */
#include "app/ads/ConsentFormPopup.h"

#include "app/shell/PopupLayout.h"
#include "app/shell/FrameWorkUtility.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

namespace {
constexpr float kPopInSeconds = 0.35f;
}

void ConsentFormPopup::Show(Answer answer)
{
    _answer = std::move(answer);
    _isShowing = true;
    FrameWorkUtility::SetActive(GetObject()->GetComponent<wp::CanvasGroup>(), true);
    if (wp::Object* panel = _panel.Get()) {
        // A pop-in left over from an earlier Show would go on changing the scale, so it is stopped
        // before the panel is set back to zero.
        wp::KillTweens(panel);
        panel->GetTransform().localScale = { 0, 0, 0 };
        wp::DOScale(panel, 1.f, kPopInSeconds).SetEase(wp::Ease::OutBack);
    }
}

// Only takes the form off the screen; the stored answer is run by Answered alone.
void ConsentFormPopup::Hide()
{
    _isShowing = false;
    FrameWorkUtility::SetActive(GetObject()->GetComponent<wp::CanvasGroup>(), false);
}

void ConsentFormPopup::OnClickAccept() { Answered(true); }

void ConsentFormPopup::OnClickDecline() { Answered(false); }

void ConsentFormPopup::Answered(bool accepted)
{
    // A second click after the first answer ends here, so one showing gives at most one answer.
    if (!_isShowing)
        return;
    Hide();
    // The callback is moved out and the member cleared before the call, so an answer that calls
    // Show again can store a new callback without losing it.
    Answer answer = std::move(_answer);
    _answer = {};
    if (answer)
        answer(accepted);
}

ConsentFormPopup* ConsentFormPopup::Get(wp::Runtime& runtime)
{
    if (auto* existing = runtime.FindObjectOfType<ConsentFormPopup>())
        return existing;
    return Build(runtime);
}

wp::LocalConsent::Presenter ConsentFormPopup::Presenter(wp::Runtime& runtime)
{
    // The presenter keeps a plain pointer, so the runtime must outlive it.
    wp::Runtime* rt = &runtime;
    return [rt](std::function<void(bool)> answer) {
        if (auto* popup = Get(*rt))
            popup->Show(std::move(answer));
    };
}

ConsentFormPopup* ConsentFormPopup::Build(wp::Runtime& rt)
{
    using L = PopupLayout;
    ConsentFormPopup* popup = nullptr;
    // popup is set inside this builder and used right after the call, so the builder has to run
    // before Instantiate returns.
    rt.Instantiate([&](wp::Object*) {
        wp::Object* canvasObject = rt.CreateObject("ConsentCanvas");
        canvasObject->AddComponent<wp::Canvas>()->SetSortingOrder(SortingOrder);
        wp::Object* root = rt.CreateObject("ConsentFormPopup", canvasObject);
        root->GetTransform().StretchToParent();
        auto* group = root->AddComponent<wp::CanvasGroup>();
        popup = root->AddComponent<ConsentFormPopup>();
        L::Shade(rt, root);

        // Items are centred by (W - width) / 2: a button 560 wide starts at (900 - 560) / 2 = 170.
        constexpr float W = 900, H = 1060;
        wp::Image* panel = L::Panel(rt, root, "_panel", { W, H });
        wp::Object* p = panel->GetObject();
        popup->_panel = p;
        L::Label(rt, p, "Title", { 60, 50, W - 120, 120 }, "consent_title", 64, wp::TextAnchor::MiddleCenter, L::Ink,
            true, true);
        wp::Object* icon = L::Element(rt, p, "Icon", { (W - 200) / 2, 190, 200, 200 });
        auto* iconImage = icon->AddComponent<wp::Image>();
        iconImage->SetSprite("app_icon.png");
        iconImage->SetPreserveAspect(true);
        iconImage->SetRaycastTarget(false);
        L::Label(rt, p, "Text", { 70, 420, W - 140, 240 }, "consent_text", 46, wp::TextAnchor::MiddleCenter, L::Ink);
        popup->_btnAccept = L::CaptionButton(rt, p, "_btnAccept", { (W - 560) / 2, 700, 560, 130 }, L::Accent,
            "consent_accept");
        popup->_btnDecline = L::CaptionButton(rt, p, "_btnDecline", { (W - 560) / 2, 870, 560, 120 }, L::Muted,
            "consent_decline", 48);

        popup->Own(popup->_btnAccept->onClick.AddListener([popup] { popup->Answered(true); }));
        popup->Own(popup->_btnDecline->onClick.AddListener([popup] { popup->Answered(false); }));
        // Built hidden; only Show makes it visible, so calling Get alone puts nothing on screen.
        FrameWorkUtility::SetActive(group, false);
        return canvasObject;
    });
    rt.DontDestroyOnLoad(popup->GetObject());
    return popup;
}
