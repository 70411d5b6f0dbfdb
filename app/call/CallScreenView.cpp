/*
 * Builds the call list's object tree in code and registers it as a view template under kPath.
 * Build adds the CallScreen component first and then fills its public references: buttons, scroll
 * list, row template and ad slot template. CallScreen relies on these when it clones one row per
 * caller, so a reference left unset here shows up there as an empty list or a dead button.
 */
#include "app/call/CallScreenView.h"

#include "app/ads/NativeAdsViews.h"
#include "app/call/CallScreen.h"
#include "app/call/CallUIItem.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/ViewTemplates.h"

namespace {

// The list runs to the bottom of the screen; whatever ad shows there (the custom MREC from
// y = 940, the banner) shortens it from below while it shows.
constexpr float kListTop = 196;
constexpr float kListBottom = 1920;
constexpr float kRowGap = 25;

// A native ad row as wide and as high as a caller's row; it loads its ad once.
wp::Object* NativeSlot(wp::Object* parent)
{
    return NativeAdsViews::BuildListSlot(parent, "_nativeItem", CallUIItem::kWidth, CallUIItem::kHeight);
}

} // namespace

void CallScreenView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* CallScreenView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "CallScreen");
    wp::Runtime& runtime = root->GetRuntime();
    auto* screen = root->AddComponent<CallScreen>();

    UiBuild::AddImage(UiBuild::Child(root, "Background"), "bg_home", false);

    screen->_btnBack = UiBuild::IconButton(root, "_btnBack", "btn_back", 24, 44, 120);

    wp::Object* title = UiBuild::Child(root, "Title");
    UiBuild::PlaceTopCentre(title, 0, 44, 720, 120);
    UiBuild::FitText(UiBuild::AddLocalizedText(title, "call_title", 68, UiBuild::Hex(0x2b2140)), 44);

    // 936 + 120 = 1056 leaves 24 units to the right edge at 1080, mirroring the back button's 24
    // on the left.
    screen->_btnSetting = UiBuild::IconButton(root, "_btnSetting", "btn_settings", 936, 44, 120);

    wp::Object* viewport = UiBuild::Child(root, "_scrollRect");
    // The viewport is 1920 - 196 = 1724 high and starts 32 units below the top bar's buttons,
    // which end at 44 + 120 = 164.
    UiBuild::PlaceTopLeft(viewport, 0, kListTop, 1080, kListBottom - kListTop);
    UiBuild::ScrollList list = UiBuild::AddScrollList(viewport, "_contentTransform",
        { .spacing = kRowGap, .padding = { 0, 0, 12, 24 }, .stretchRows = false });
    screen->_scrollRect = list.scroll;
    wp::Object* content = list.content;
    screen->_contentTransform = content;

    // MakeLook runs once, when the template is made; the lambda keeps the result, so rows share
    // their textures instead of rendering them again.
    screen->_cellTemplate
        = wp::Template("_cellItem", [look = CallUIItem::MakeLook()](wp::Object* parent) { return CallUIItem::Build(parent, look); });
    // This single row is the pattern that CallScreen::OnInit hides, not a caller's row.
    wp::Object* cell = screen->_cellTemplate.Build(runtime, content);
    screen->_cellItem = cell->GetComponent<CallUIItem>();
    screen->_nativeItem = wp::Template("_nativeItem", NativeSlot);
    return root;
}
