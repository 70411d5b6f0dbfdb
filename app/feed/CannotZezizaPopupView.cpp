#include "app/feed/CannotZezizaPopupView.h"

#include "app/feed/CannotZezizaPopup.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"

void CannotZezizaPopupView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* CannotZezizaPopupView::Build(wp::Object* parent)
{
    wp::Runtime& runtime = parent ? parent->GetRuntime() : wp::Runtime::Current();
    wp::Object* root = runtime.CreateObject("CannotZezizaPopup", parent);
    UiBuild::Stretch(root);
    UiBuild::AddGroup(root);
    auto* popup = root->AddComponent<CannotZezizaPopup>();
    popup->SetMoveDuration(kMoveDuration);

    // The dim layer takes every touch outside the panel, so the home screen stays untouched.
    UiBuild::AddFill(UiBuild::Child(root, "Dim"), UiBuild::Hex(0x000000, 0.6f));

    // High on the screen: the home screen's MREC stays up below it.
    wp::Object* panel = UiBuild::Child(root, "_panel");
    UiBuild::PlaceTopCentre(panel, 0, 110, 800, 800);
    UiBuild::AddImage(panel, "panel", false);
    popup->SetPanel(panel);

    wp::Object* title = UiBuild::Child(panel, "Title");
    UiBuild::PlaceTopLeft(title, 40, 70, 720, 100);
    UiBuild::FitText(UiBuild::AddLocalizedText(title, "cannot_feed_title", 72, UiBuild::Hex(0x7e57c2)), 44);

    wp::Object* lock = UiBuild::Child(panel, "Lock");
    UiBuild::PlaceTopLeft(lock, 300, 190, 200, 200);
    UiBuild::AddImage(lock, "icon_lock");
    UiBuild::ClickThrough(lock);

    wp::Object* message = UiBuild::Child(panel, "Message");
    UiBuild::PlaceTopLeft(message, 70, 410, 660, 180);
    UiBuild::FitText(UiBuild::AddLocalizedText(message, "cannot_feed_text", 46, UiBuild::Hex(0x2b2140),
                         wp::TextAnchor::MiddleCenter, wp::FontStyle::Normal),
        32);

    wp::Object* confirm = UiBuild::Child(panel, "_btnConfirm");
    UiBuild::PlaceTopLeft(confirm, 200, 620, 400, 130);
    RoundedBox box;
    box.width = 400;
    box.height = 130;
    box.radius = 65;
    box.top = UiBuild::Hex(0x66dd66);
    box.bottom = UiBuild::Hex(0x2e9e3e);
    box.outline = UiBuild::Hex(0xffffff);
    box.outlineWidth = 6;
    box.shade = 10;
    confirm->AddComponent<wp::Image>()->SetTexture(box.Render());
    popup->_btnConfirm = confirm->AddComponent<wp::Button>();
    wp::Object* confirmLabel = UiBuild::Child(confirm, "Label");
    UiBuild::FitText(UiBuild::AddLocalizedText(confirmLabel, "ok", 56, UiBuild::Hex(0xffffff)), 36);

    wp::Object* close = UiBuild::Child(panel, "_btnClose");
    UiBuild::PlaceTopLeft(close, 800 - 110, -18, 128, 128);
    popup->_btnClose = UiBuild::AddButton(close, "btn_close");
    return root;
}
