/*
 * Builds the notice that the feed is open and handles its two buttons. Build creates the view and
 * stores the button references that OnInit binds. Both buttons hide the popup; confirm then goes
 * on to swap the call and chat screens for the feed through the UI manager.
 */
#include "app/feed/UnlockZezIzaPopup.h"

#include "app/call/CallScreen.h"
#include "app/chat/ChatScreen.h"
#include "app/feed/ZezIzaScreen.h"
#include "app/shell/PopupLayout.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/UIManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ViewTemplates.h"

void UnlockZezIzaPopup::OnInit(UIManager* uiManager)
{
    AnimatedPopup::OnInit(uiManager);
    auto bind = [this](wp::Button* button, void (UnlockZezIzaPopup::*handler)()) {
        if (!button)
            return;
        // Removing old listeners first means a repeated OnInit cannot make one press run the
        // handler twice.
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_btnClose.Get(), &UnlockZezIzaPopup::ClickClose);
    bind(_btnConfirm.Get(), &UnlockZezIzaPopup::ClickConfirm);
}

void UnlockZezIzaPopup::ClickClose()
{
    ClickFeedback::Play();
    OnHide();
}

void UnlockZezIzaPopup::ClickConfirm()
{
    ClickFeedback::Play();
    OnHide();
    // The popup is already hidden at this point, so without a manager confirm behaves just like
    // close.
    if (!_uiManager)
        return;
    // The call and chat screens are both hidden, without asking which one is up, before the feed
    // is shown, so neither stays open beside it.
    _uiManager->HideScreen<CallScreen>();
    _uiManager->HideScreen<ChatScreen>();
    _uiManager->ShowScreen<ZezIzaScreen>();
}

void UnlockZezIzaPopup::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register("Prefabs/UnlockZezIzaPopup", [](wp::Object* parent) { return Build(parent); });
}

wp::Object* UnlockZezIzaPopup::Build(wp::Object* parent)
{
    using L = PopupLayout;
    wp::Runtime& rt = parent ? parent->GetRuntime() : wp::Runtime::Current();
    wp::Object* root = rt.CreateObject("UnlockZezIzaPopup", parent);
    root->GetTransform().StretchToParent();
    root->AddComponent<wp::CanvasGroup>();
    auto* popup = root->AddComponent<UnlockZezIzaPopup>();
    L::Shade(rt, root);

    constexpr float W = 800, H = 800;
    wp::Image* panel = L::Panel(rt, root, "_panel", { W, H });
    // The vertical offset is 110 + 400 - 960 = -450. That leaves a gap of 110 between the panel
    // and the canvas edge when half the canvas height is 960, and because H is part of the sum the
    // gap stays the same if the panel height changes.
    L::PlaceCentred(*panel->GetObject(), { W, H }, { 0, 110 + H / 2 - 960 });
    wp::Object* p = panel->GetObject();
    popup->_panel = p;
    L::Label(rt, p, "Title", { 40, 70, W - 80, 110 }, "unlock_feed_title", 60, wp::TextAnchor::MiddleCenter, L::Ink,
        true, true);
    // The contents are stacked by hand: the picture ends at 420, the message runs from 430 to 590
    // and the button from 620 to 750, inside a panel 800 high. Changing one height means moving
    // those below it.
    wp::Object* art = L::Element(rt, p, "Picture", { (W - 220) / 2, 200, 220, 220 });
    auto* image = art->AddComponent<wp::Image>();
    image->SetSprite("home_btn_feed");
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    L::Label(rt, p, "Message", { 60, 430, W - 120, 160 }, "unlock_feed_text", 44, wp::TextAnchor::MiddleCenter, L::Ink);
    popup->_btnConfirm = L::CaptionButton(rt, p, "_btnConfirm", { 160, 620, W - 320, 130 }, L::Accent,
        "unlock_feed_go", 52);
    popup->_btnClose = L::IconButton(rt, p, "_btnClose", { W - 110, -18, 128, 128 }, "btn_close");
    return root;
}
