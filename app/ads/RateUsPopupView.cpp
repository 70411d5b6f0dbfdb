/*
 * Builds the object trees of the two rating prompts in code and registers a builder for each path.
 * Both builders create a stretched root with a canvas group, the prompt's component and a
 * ReviewClient, then let BuildPanel add the shared panel and collect the stars, which are copied
 * into the component. Build adds the rate and later buttons below the stars, while BuildPrompt
 * leaves them out and returns its prompt hidden.
 */
#include "app/ads/RateUsPopupView.h"

#include "app/ads/RateUsPopup.h"
#include "app/ads/RateUsPopupUI.h"
#include "app/ads/ReviewClient.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"
#include "app/shell/FrameWorkUtility.h"

#include <string>
#include <vector>

namespace {

// The whole panel stays above y 940, where the call list's MREC begins: the prompt opens over
// that list, and the MREC is drawn over every view.
constexpr float PanelTop = 40;
constexpr float PanelWidth = 860;
// From PanelTop 40 this ends at y 920, which leaves 20 above the limit of 940. A taller panel or a
// lower top has to keep the sum under that limit.
constexpr float PanelHeight = 880;
constexpr float PromptPanelHeight = 600;
constexpr float StarSide = 132;
constexpr float StarGap = 18;

// Draws the button's face as a rendered box and puts a localized label on it. The box has its own
// fixed size of 560 by 130, so the caller has to place the object at the same size or the picture
// is stretched.
wp::Button* PillButton(wp::Object* object, unsigned top, unsigned bottom, const char* key)
{
    RoundedBox box;
    box.width = 560;
    box.height = 130;
    // Half the height, which makes both ends full half circles.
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

// Carries the row from BuildPanel to the component; both lists are filled in step, so one index
// means the same star in each.
struct Stars {
    std::vector<wp::Button*> buttons;
    std::vector<wp::Image*> images;
};

// The dimmed backdrop and the panel with the icon, the title, the message and the row of stars.
wp::Object* BuildPanel(wp::Object* root, float height, const std::string& silverStar, Stars& stars)
{
    wp::Object* panel = UiBuild::PopupPanel(root, PanelTop, PanelWidth, height);

    wp::Object* icon = UiBuild::Child(panel, "Icon");
    UiBuild::PlaceTopLeft(icon, (PanelWidth - 170) / 2, 40, 170, 170);
    UiBuild::AddImage(icon, "app_icon");
    UiBuild::ClickThrough(icon);

    wp::Object* title = UiBuild::Child(panel, "Title");
    UiBuild::PlaceTopLeft(title, 40, 220, PanelWidth - 80, 100);
    UiBuild::FitText(UiBuild::AddLocalizedText(title, "rate_title", 62, UiBuild::Hex(0x7e57c2)), 38);

    wp::Object* message = UiBuild::Child(panel, "Message");
    UiBuild::PlaceTopLeft(message, 60, 315, PanelWidth - 120, 80);
    UiBuild::FitText(UiBuild::AddLocalizedText(message, "rate_text", 44, UiBuild::Hex(0x2b2140),
                         wp::TextAnchor::MiddleCenter, wp::FontStyle::Normal),
        30);

    constexpr int count = RateUsPopupView::StarCount;
    // Five stars of 132 and four gaps of 18 make 732, so the row starts at (860 - 732) / 2 = 64.
    // Each star begins 150 after the one before, and the last ends at 796, again 64 from the edge.
    float rowWidth = count * StarSide + (count - 1) * StarGap;
    for (int i = 0; i < count; ++i) {
        wp::Object* star = UiBuild::Child(panel, "Star" + std::to_string(i + 1));
        UiBuild::PlaceTopLeft(star, (PanelWidth - rowWidth) / 2 + i * (StarSide + StarGap), 420, StarSide, StarSide);
        stars.buttons.push_back(UiBuild::AddButton(star, silverStar));
        // The image is looked up on the star's own object, so recolouring it changes the picture
        // of the button itself.
        stars.images.push_back(star->GetComponent<wp::Image>());
    }
    return panel;
}

} // namespace

void RateUsPopupView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
    wp::ViewTemplates::Of(runtime).Register(kPromptPath, [](wp::Object* parent) { return BuildPrompt(parent); });
}

wp::Object* RateUsPopupView::Build(wp::Object* parent)
{
    // Without a parent the tree is made in the current runtime.
    wp::Runtime& runtime = parent ? parent->GetRuntime() : wp::Runtime::Current();
    wp::Object* root = runtime.CreateObject("RateUsPopup", parent);
    UiBuild::Stretch(root);
    UiBuild::AddGroup(root);
    auto* popup = root->AddComponent<RateUsPopup>();
    // Placed on the root, so the review client lives as long as the popup that points to it.
    popup->reviewClient = root->AddComponent<ReviewClient>();
    Stars stars;
    wp::Object* panel = BuildPanel(root, PanelHeight, popup->_silverStar, stars);
    popup->_btnArray = stars.buttons;
    popup->_imgArray = stars.images;

    wp::Object* rate = UiBuild::Child(panel, "_btnRate");
    // The stars end at 420 + 132 = 552. This button takes 585 to 715 and the later button 745 to
    // 835, inside the panel height of 880.
    UiBuild::PlaceTopLeft(rate, (PanelWidth - 560) / 2, 585, 560, 130);
    popup->_btnRate = PillButton(rate, 0xffc94d, 0xf08c1a, "rate_submit");

    wp::Object* later = UiBuild::Child(panel, "_btnLater");
    UiBuild::PlaceTopLeft(later, (PanelWidth - 360) / 2, 745, 360, 90);
    popup->_btnLater = later->AddComponent<wp::Button>();
    // Almost fully transparent, so only the label is seen.
    later->AddComponent<wp::Image>()->SetColor({ 1, 1, 1, 0.001f });
    wp::Object* laterLabel = UiBuild::Child(later, "Label");
    UiBuild::FitText(UiBuild::AddLocalizedText(laterLabel, "rate_later", 44, UiBuild::Hex(0x8a80a0)), 30);
    return root;
}

wp::Object* RateUsPopupView::BuildPrompt(wp::Object* parent)
{
    wp::Runtime& runtime = parent ? parent->GetRuntime() : wp::Runtime::Current();
    wp::Object* root = runtime.CreateObject("RateUsPopupUI", parent);
    UiBuild::Stretch(root);
    auto* prompt = root->AddComponent<RateUsPopupUI>();
    // With the group set, the prompt hides through it and its object stays enabled, which keeps
    // the routines running.
    prompt->_group = UiBuild::AddGroup(root);
    prompt->_reviewClient = root->AddComponent<ReviewClient>();
    Stars stars;
    // Stars only: the panel ends below them.
    BuildPanel(root, PromptPanelHeight, prompt->_silverStar, stars);
    prompt->_btnArray = stars.buttons;
    prompt->_imgArray = stars.images;
    // Hidden until its first open.
    FrameWorkUtility::SetActive(prompt->_group.Get(), false);
    return root;
}
