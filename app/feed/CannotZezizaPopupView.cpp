/*
 * Builds the popup's object tree in code and registers that builder under kPath. The popup
 * component sits on the root and is handed its panel, move duration and two buttons here;
 * CannotZezizaPopup::OnInit later attaches the click handlers through those button references.
 */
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
    wp::Object* root = UiBuild::ViewRoot(parent, "CannotZezizaPopup");
    auto* popup = root->AddComponent<CannotZezizaPopup>();
    popup->SetMoveDuration(kMoveDuration);

    // The dim layer takes every touch outside the panel, so the home screen stays untouched. The
    // panel is high on the screen: the home screen's MREC stays up below it.
    wp::Object* panel = UiBuild::PopupPanel(root, 110, 800, 800);
    popup->SetPanel(panel);

    UiBuild::AddLocalizedLabel(panel, "Title", 40, 70, 720, 100, "cannot_feed_title", 72, 44, UiBuild::Hex(0x7e57c2));

    UiBuild::AddPicture(panel, "Lock", 300, 190, 200, 200, "icon_lock");

    UiBuild::AddLocalizedLabel(panel, "Message", 70, 410, 660, 180, "cannot_feed_text", 46, 32, UiBuild::Hex(0x2b2140),
        wp::TextAnchor::MiddleCenter, wp::FontStyle::Normal);

    wp::Object* confirm = UiBuild::Child(panel, "_btnConfirm");
    // Centred in the 800-wide panel: (800 - 400) / 2 = 200. The pill below repeats the size 400 by
    // 130, so change both together.
    UiBuild::PlaceTopLeft(confirm, 200, 620, 400, 130);
    popup->_btnConfirm = UiBuild::AddCaptionButton(confirm, RoundedBox::Pill(400, 130, 0x66dd66, 0x2e9e3e), "ok", 56, 36,
        UiBuild::Tint::None);

    // The left edge is 800 - 110 = 690, so a 128-wide button ends at 818, 18 past the panel's
    // right edge, matching the 18 it rises above the top.
    popup->_btnClose = UiBuild::IconButton(panel, "_btnClose", "btn_close", 800 - 110, -18, 128);
    return root;
}
