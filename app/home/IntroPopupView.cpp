#include "app/home/IntroPopupView.h"

#include "app/ads/NativeAdsViews.h"
#include "app/home/IntroPopup.h"
#include "app/home/IntroStep.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"

#include <memory>
#include <string>

namespace {

// Pictures and localisation keys of each page.
struct PageText {
    const char* picture;
    const char* step;
    const char* title;
    const char* body;
};

constexpr PageText kPages[] {
    { "intro_1", "intro_step_1", "intro_title_1", "intro_text_1" },
    { "intro_2", "intro_step_2", "intro_title_2", "intro_text_2" },
    { "intro_3", "intro_step_3", "intro_title_3", "intro_text_3" },
};

// The strip of controls: the ad service puts the intro's MREC just above it (900×750 units,
// its lower edge at y = 1536 of the reference canvas) and the banner just below it (from
// y = 1770).
constexpr float kControlsTop = 1570;
constexpr float kCaptionHeight = 340;
constexpr float kCaptionFade = 120;
constexpr float kCaptionAlpha = 0.62f;
constexpr float kButtonW = 340;
constexpr float kButtonH = 136;
constexpr float kButtonX = 1080 - 56 - kButtonW;

// A full-width vertical shade from alpha `from` at the top to `to` at the bottom.
std::shared_ptr<wp::GeneratedTexture> Fade(float height, float from, float to)
{
    RoundedBox box;
    box.width = 1080;
    box.height = static_cast<int>(height);
    box.radius = 0;
    box.top = UiBuild::Hex(0x1a1030, from);
    box.bottom = UiBuild::Hex(0x1a1030, to);
    return box.Render();
}

wp::Button* MakeButton(wp::Object* parent, const std::string& name, const std::string& labelKey, unsigned top,
    unsigned bottom, float x, float y)
{
    wp::Object* root = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(root, x, y, kButtonW, kButtonH);
    RoundedBox box;
    box.width = static_cast<int>(kButtonW);
    box.height = static_cast<int>(kButtonH);
    box.radius = kButtonH / 2;
    box.top = UiBuild::Hex(top);
    box.bottom = UiBuild::Hex(bottom);
    box.outline = UiBuild::Hex(0xffffff);
    box.outlineWidth = 6;
    box.shade = 10;
    auto* image = root->AddComponent<wp::Image>();
    image->SetTexture(box.Render());
    auto* button = root->AddComponent<wp::Button>();

    UiBuild::AddLocalizedLabel(root, "Label", 0, -4, kButtonW, kButtonH, labelKey, 54, 36, UiBuild::Hex(0xffffff));
    return button;
}

wp::Image* MakePage(wp::Object* parent, int index)
{
    const PageText& text = kPages[index];
    wp::Object* page = UiBuild::Child(parent, "_introImageList (" + std::to_string(index) + ")");
    auto* image = UiBuild::AddImage(page, text.picture, false);

    // The caption sits on a shade that fades out downwards, over the sky of every picture.
    wp::Object* band = UiBuild::Child(page, "Caption");
    UiBuild::PlaceTopLeft(band, 0, 0, 1080, kCaptionHeight);
    UiBuild::AddFill(band, UiBuild::Hex(0x1a1030, kCaptionAlpha));
    UiBuild::ClickThrough(band);
    wp::Object* fade = UiBuild::Child(band, "Fade");
    UiBuild::PlaceTopLeft(fade, 0, kCaptionHeight, 1080, kCaptionFade);
    fade->AddComponent<wp::Image>()->SetTexture(Fade(kCaptionFade, kCaptionAlpha, 0.f));
    UiBuild::ClickThrough(fade);

    UiBuild::AddLocalizedLabel(band, "Title", 40, 60, 1000, 84, text.title, 62, 40, UiBuild::Hex(0xffeb04));

    wp::Object* body = UiBuild::Child(band, "Body");
    UiBuild::PlaceTopLeft(body, 70, 156, 940, 170);
    auto* bodyText = UiBuild::AddLocalizedText(body, text.body, 42, UiBuild::Hex(0xffffff), wp::TextAnchor::UpperCenter,
        wp::FontStyle::Normal);
    bodyText->SetLineSpacing(1.1f);
    UiBuild::FitText(bodyText, 30);
    return image;
}

} // namespace

void IntroPopupView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* IntroPopupView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "IntroPopup");
    auto* intro = root->AddComponent<IntroPopup>();

    UiBuild::AddFill(UiBuild::Child(root, "Backdrop"), UiBuild::Hex(0x1a1030));

    // Later pages lie under earlier ones, so a page that slides away uncovers the next.
    constexpr int kPageCount = static_cast<int>(std::size(kPages));
    wp::Object* pages = UiBuild::Child(root, "Pages");
    intro->_introImageList.resize(kPageCount);
    for (int i = kPageCount - 1; i >= 0; --i)
        intro->_introImageList[i] = MakePage(pages, i);
    for (int i = 1; i < kPageCount; ++i)
        intro->_introImageList[i]->GetObject()->SetActive(false);

    // Shown over the middle of the pages while the intro is open (the MREC covers it on every
    // page but the last).
    wp::Object* native = UiBuild::Child(root, "nativeAdsLoadOnce");
    UiBuild::PlaceTopLeft(native, 90, 786, 900, 750);
    NativeAdsViews::BuildBigCard(native, 900, 750);
    intro->nativeAdsLoadOnce = native;

    wp::Object* controls = UiBuild::Child(root, "Controls");
    wp::Object* strip = UiBuild::Child(controls, "Strip");
    UiBuild::PlaceTopLeft(strip, 0, kControlsTop - 60, 1080, 1920 - (kControlsTop - 60));
    strip->AddComponent<wp::Image>()->SetTexture(Fade(1920 - (kControlsTop - 60), 0.f, 0.75f));
    UiBuild::ClickThrough(strip);

    wp::Object* stepRoot = UiBuild::Child(controls, "_introStep");
    UiBuild::PlaceTopLeft(stepRoot, 40, kControlsTop, 560, kButtonH);
    auto* step = stepRoot->AddComponent<IntroStep>();
    step->_imgStep = UiBuild::AddPicture(stepRoot, "_imgStep", 8, 8, 120, 120, kPages[0].step);
    for (int i = 0; i < kPageCount; ++i) {
        step->_spriteSteps.push_back(kPages[i].step);
        wp::Object* dot = UiBuild::Child(stepRoot, "_imgSteps (" + std::to_string(i) + ")");
        UiBuild::PlaceTopLeft(dot, 170 + i * 64, kButtonH / 2 - 20, 40, 40);
        step->_imgSteps.push_back(UiBuild::AddImage(dot, "intro_dot"));
        UiBuild::ClickThrough(dot);
    }

    wp::Object* showPlace = UiBuild::Child(controls, "_tfShowButton");
    UiBuild::PlaceTopLeft(showPlace, kButtonX, kControlsTop, kButtonW, kButtonH);
    intro->_tfShowButton = showPlace;
    // Start takes Next's place on the last page, drawn over it.
    wp::Object* topPlace = UiBuild::Child(controls, "_tfTopShowButton");
    UiBuild::PlaceTopLeft(topPlace, kButtonX, kControlsTop, kButtonW, kButtonH);
    intro->_tfTopShowButton = topPlace;

    intro->_btnNext = MakeButton(controls, "_btnNext", "next", 0x9a6fe0, 0x6a3fb5, kButtonX, kControlsTop);
    // Start waits below the screen until the last page raises it.
    intro->_btnStart = MakeButton(controls, "_btnStart", "start", 0x66dd66, 0x2e9e3e, kButtonX, 1920 + 80);
    intro->_introStep = step;
    return root;
}
