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

// The list ends just above the custom MREC (900×750 units from y = 940 of the reference canvas).
constexpr float kListTop = 196;
constexpr float kListBottom = 930;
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
    wp::Runtime& runtime = parent ? parent->GetRuntime() : wp::Runtime::Current();
    wp::Object* root = runtime.CreateObject("CallScreen", parent);
    UiBuild::Stretch(root);
    UiBuild::AddGroup(root);
    auto* screen = root->AddComponent<CallScreen>();

    UiBuild::AddImage(UiBuild::Child(root, "Background"), "bg_home", false);

    wp::Object* back = UiBuild::Child(root, "_btnBack");
    UiBuild::PlaceTopLeft(back, 24, 44, 120, 120);
    screen->_btnBack = UiBuild::AddButton(back, "btn_back");

    wp::Object* title = UiBuild::Child(root, "Title");
    UiBuild::PlaceTopCentre(title, 0, 44, 720, 120);
    UiBuild::FitText(UiBuild::AddLocalizedText(title, "call_title", 68, UiBuild::Hex(0x2b2140)), 44);

    wp::Object* setting = UiBuild::Child(root, "_btnSetting");
    UiBuild::PlaceTopLeft(setting, 936, 44, 120, 120);
    screen->_btnSetting = UiBuild::AddButton(setting, "btn_settings");

    wp::Object* viewport = UiBuild::Child(root, "_scrollRect");
    UiBuild::PlaceTopLeft(viewport, 0, kListTop, 1080, kListBottom - kListTop);
    // Transparent, but it takes the drags that scroll the list.
    UiBuild::AddFill(viewport, { 1, 1, 1, 0 });
    viewport->AddComponent<wp::RectMask>();
    auto* scroll = viewport->AddComponent<wp::ScrollRect>();
    screen->_scrollRect = scroll;

    wp::Object* content = runtime.CreateObject("_contentTransform", viewport);
    auto& t = content->GetTransform();
    t.anchorMin = { 0, 1 };
    t.anchorMax = { 1, 1 };
    t.pivot = { 0.5f, 1 };
    t.sizeDelta = {};
    auto* column = content->AddComponent<wp::VerticalLayoutGroup>();
    column->SetSpacing(kRowGap);
    column->SetPadding({ 0, 0, 12, 24 });
    column->SetChildAlignment(wp::TextAnchor::UpperCenter);
    column->SetChildControlSize(false, true);
    column->SetChildForceExpand(false, false);
    content->AddComponent<wp::ContentSizeFitter>()->SetVerticalFit(wp::FitMode::PreferredSize);
    scroll->SetContent(content);
    screen->_contentTransform = content;

    screen->_cellTemplate
        = wp::Template("_cellItem", [look = CallUIItem::MakeLook()](wp::Object* parent) { return CallUIItem::Build(parent, look); });
    wp::Object* cell = screen->_cellTemplate.Build(runtime, content);
    screen->_cellItem = cell->GetComponent<CallUIItem>();
    screen->_nativeItem = wp::Template("_nativeItem", NativeSlot);
    return root;
}
