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

wp::Button* PillButton(wp::Object* object, unsigned top, unsigned bottom, const char* key)
{
    RoundedBox box;
    box.width = 560;
    box.height = 130;
    box.radius = 65;
    box.top = UiBuild::Hex(top);
    box.bottom = UiBuild::Hex(bottom);
    box.outline = UiBuild::Hex(0xffffff);
    box.outlineWidth = 6;
    box.shade = 10;
    object->AddComponent<wp::Image>()->SetTexture(box.Render());
    auto* button = object->AddComponent<wp::Button>();
    wp::Object* label = UiBuild::Child(object, "Label");
    UiBuild::FitText(UiBuild::AddLocalizedText(label, key, 54, UiBuild::Hex(0xffffff)), 34);
    return button;
}

} // namespace

void NoPermissionPopupView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* NoPermissionPopupView::Build(wp::Object* parent)
{
    wp::Runtime& runtime = parent ? parent->GetRuntime() : wp::Runtime::Current();
    wp::Object* root = runtime.CreateObject("NoPermissionPopup", parent);
    UiBuild::Stretch(root);
    UiBuild::AddGroup(root);
    auto* popup = root->AddComponent<NoPermissionPopup>();

    // The dim layer takes every touch outside the panel.
    UiBuild::AddFill(UiBuild::Child(root, "Dim"), UiBuild::Hex(0x000000, 0.6f));

    // High on the screen, so an MREC below it stays clear.
    wp::Object* panel = UiBuild::Child(root, "_panel");
    UiBuild::PlaceTopCentre(panel, 0, 100, PanelWidth, PanelHeight);
    UiBuild::AddImage(panel, "panel", false);
    popup->SetPanel(panel);

    wp::Object* title = UiBuild::Child(panel, "Title");
    UiBuild::PlaceTopLeft(title, 40, 70, PanelWidth - 80, 100);
    UiBuild::FitText(UiBuild::AddLocalizedText(title, "permission_title", 66, UiBuild::Hex(0x7e57c2)), 40);

    wp::Object* icon = UiBuild::Child(panel, "Camera");
    UiBuild::PlaceTopLeft(icon, (PanelWidth - 240) / 2, 190, 240, 240);
    UiBuild::AddImage(icon, "camera_placeholder");
    UiBuild::ClickThrough(icon);

    wp::Object* message = UiBuild::Child(panel, "Message");
    UiBuild::PlaceTopLeft(message, 70, 450, PanelWidth - 140, 200);
    UiBuild::FitText(UiBuild::AddLocalizedText(message, "permission_text", 44, UiBuild::Hex(0x2b2140),
                         wp::TextAnchor::MiddleCenter, wp::FontStyle::Normal),
        30);

    wp::Object* go = UiBuild::Child(panel, "_btnGoToSetting");
    UiBuild::PlaceTopLeft(go, (PanelWidth - 560) / 2, 680, 560, 130);
    popup->_btnGoToSetting = PillButton(go, 0x66dd66, 0x2e9e3e, "permission_go_settings");

    wp::Object* later = UiBuild::Child(panel, "_btnDontCare");
    UiBuild::PlaceTopLeft(later, (PanelWidth - 560) / 2, 835, 560, 130);
    popup->_btnDontCare = PillButton(later, 0xb0a8c4, 0x7d7395, "permission_dont_care");
    return root;
}
