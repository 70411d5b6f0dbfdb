#include "app/ads/RateUsPopupView.h"

#include "app/ads/RateUsPopup.h"
#include "app/ads/ReviewClient.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"

namespace {

constexpr float PanelWidth = 860;
constexpr float PanelHeight = 900;
constexpr float StarSide = 132;
constexpr float StarGap = 18;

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

void RateUsPopupView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* RateUsPopupView::Build(wp::Object* parent)
{
    wp::Runtime& runtime = parent ? parent->GetRuntime() : wp::Runtime::Current();
    wp::Object* root = runtime.CreateObject("RateUsPopup", parent);
    UiBuild::Stretch(root);
    UiBuild::AddGroup(root);
    auto* popup = root->AddComponent<RateUsPopup>();
    popup->reviewClient = root->AddComponent<ReviewClient>();

    UiBuild::AddFill(UiBuild::Child(root, "Dim"), UiBuild::Hex(0x000000, 0.6f));

    // High on the screen, so the banner and an MREC below stay clear of it.
    wp::Object* panel = UiBuild::Child(root, "_panel");
    UiBuild::PlaceTopCentre(panel, 0, 260, PanelWidth, PanelHeight);
    UiBuild::AddImage(panel, "panel", false);

    wp::Object* icon = UiBuild::Child(panel, "Icon");
    UiBuild::PlaceTopLeft(icon, (PanelWidth - 200) / 2, 50, 200, 200);
    UiBuild::AddImage(icon, "app_icon");
    UiBuild::ClickThrough(icon);

    wp::Object* title = UiBuild::Child(panel, "Title");
    UiBuild::PlaceTopLeft(title, 40, 270, PanelWidth - 80, 100);
    UiBuild::FitText(UiBuild::AddLocalizedText(title, "rate_title", 62, UiBuild::Hex(0x7e57c2)), 38);

    wp::Object* message = UiBuild::Child(panel, "Message");
    UiBuild::PlaceTopLeft(message, 60, 370, PanelWidth - 120, 80);
    UiBuild::FitText(UiBuild::AddLocalizedText(message, "rate_text", 44, UiBuild::Hex(0x2b2140),
                         wp::TextAnchor::MiddleCenter, wp::FontStyle::Normal),
        30);

    float rowWidth = StarCount * StarSide + (StarCount - 1) * StarGap;
    for (int i = 0; i < StarCount; ++i) {
        wp::Object* star = UiBuild::Child(panel, "Star" + std::to_string(i + 1));
        UiBuild::PlaceTopLeft(star, (PanelWidth - rowWidth) / 2 + i * (StarSide + StarGap), 475, StarSide, StarSide);
        popup->_btnArray.push_back(UiBuild::AddButton(star, popup->_silverStar));
        popup->_imgArray.push_back(star->GetComponent<wp::Image>());
    }

    wp::Object* rate = UiBuild::Child(panel, "_btnRate");
    UiBuild::PlaceTopLeft(rate, (PanelWidth - 560) / 2, 635, 560, 130);
    popup->_btnRate = PillButton(rate, 0xffc94d, 0xf08c1a, "rate_submit");

    wp::Object* later = UiBuild::Child(panel, "_btnLater");
    UiBuild::PlaceTopLeft(later, (PanelWidth - 360) / 2, 785, 360, 80);
    popup->_btnLater = later->AddComponent<wp::Button>();
    later->AddComponent<wp::Image>()->SetColor({ 1, 1, 1, 0.001f });
    wp::Object* laterLabel = UiBuild::Child(later, "Label");
    UiBuild::FitText(UiBuild::AddLocalizedText(laterLabel, "rate_later", 44, UiBuild::Hex(0x8a80a0)), 30);
    return root;
}
