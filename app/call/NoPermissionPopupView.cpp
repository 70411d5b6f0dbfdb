/*
 * Builds the camera-permission popup's object tree in code and registers that builder under kPath.
 * Build puts the popup component on the root, hands it the panel and fills its two button
 * references, which NoPermissionPopup::OnInit reads to bind the clicks.
 */
#include "app/call/NoPermissionPopupView.h"

#include "app/call/NoPermissionPopup.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"

namespace {

constexpr float PanelWidth = 820;
constexpr float PanelHeight = 1000;

wp::Button* PillButton(wp::Object* panel, const char* name, float y, unsigned top, unsigned bottom, const char* key)
{
    wp::Object* object = UiBuild::Child(panel, name);
    // Centres the pill: (820 - 560) / 2 leaves 130 on either side.
    UiBuild::PlaceTopLeft(object, (PanelWidth - 560) / 2, y, 560, 130);
    return UiBuild::AddCaptionButton(object, RoundedBox::Pill(560, 130, top, bottom), key, 54, 34, UiBuild::Tint::None);
}

} // namespace

void NoPermissionPopupView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* NoPermissionPopupView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "NoPermissionPopup");
    auto* popup = root->AddComponent<NoPermissionPopup>();

    // High on the screen, so an MREC below it stays clear.
    wp::Object* panel = UiBuild::PopupPanel(root, 100, PanelWidth, PanelHeight);
    popup->SetPanel(panel);

    UiBuild::AddLocalizedLabel(
        panel, "Title", 40, 70, PanelWidth - 80, 100, "permission_title", 66, 40, UiBuild::Hex(0x7e57c2));

    // The picture ends at 190 + 240 = 430, which leaves 20 above the message.
    UiBuild::AddPicture(panel, "Camera", (PanelWidth - 240) / 2, 190, 240, 240, "permission_camera");

    UiBuild::AddLocalizedLabel(panel, "Message", 70, 450, PanelWidth - 140, 200, "permission_text", 44, 30,
        UiBuild::Hex(0x2b2140), wp::TextAnchor::MiddleCenter, wp::FontStyle::Normal);

    // The pills are 130 high: this one covers 680 to 810 and the next 835 to 965, inside a panel
    // of 1000. Changing one height means moving what lies below it.
    popup->_btnGoToSetting = PillButton(panel, "_btnGoToSetting", 680, 0x66dd66, 0x2e9e3e, "permission_go_settings");
    popup->_btnDontCare = PillButton(panel, "_btnDontCare", 835, 0xb0a8c4, 0x7d7395, "permission_dont_care");
    return root;
}
