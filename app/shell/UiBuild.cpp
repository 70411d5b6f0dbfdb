/*
 * Turns mock-up style rectangles into anchors, pivots and offsets, and assembles engine components
 * into ready-made interface pieces. The composite helpers typically make a child, place it, then
 * add its graphic and behaviour. A new child starts stretched over its parent, and a later
 * placement call overwrites all of those transform values instead of adding to them. The helpers
 * keep no state between calls, so the order of calls on an object is what counts: graphics come
 * before the calls that adjust them.
 */
#include "app/shell/UiBuild.h"

#include "app/shell/AdClearance.h"
#include "app/shell/AdCover.h"
#include "app/shell/LocalizeText.h"
#include "app/shell/RoundedBox.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

// The parent must not be null, since the new object is created in the parent's runtime.
wp::Object* UiBuild::Child(wp::Object* parent, const std::string& name)
{
    wp::Object* object = parent->GetRuntime().CreateObject(name, parent);
    Stretch(object);
    return object;
}

// With the anchors on opposite corners, sizeDelta is the difference from the parent's size, so
// zero means exactly as large. Every value the placement helpers touch is set here, so this also
// undoes an earlier placement.
void UiBuild::Stretch(wp::Object* object)
{
    auto& t = object->GetTransform();
    t.anchorMin = { 0, 0 };
    t.anchorMax = { 1, 1 };
    t.pivot = { 0.5f, 0.5f };
    t.anchoredPosition = {};
    t.sizeDelta = {};
}

// The pivot is the centre, so the anchored position names the middle of the rectangle, and y is
// negated because anchored y grows upwards. For example, (180, 30, 720, 120) gives the position
// (540, -90).
void UiBuild::PlaceTopLeft(wp::Object* object, float x, float y, float w, float h)
{
    auto& t = object->GetTransform();
    t.anchorMin = t.anchorMax = { 0, 1 };
    t.pivot = { 0.5f, 0.5f };
    t.anchoredPosition = { x + w / 2, -(y + h / 2) };
    t.sizeDelta = { w, h };
}

// Only y is shifted by half the size, because cx already names the centre: y = 100 and h = 400
// give -300.
void UiBuild::PlaceTopCentre(wp::Object* object, float cx, float y, float w, float h)
{
    auto& t = object->GetTransform();
    t.anchorMin = t.anchorMax = { 0.5f, 1 };
    t.pivot = { 0.5f, 0.5f };
    t.anchoredPosition = { cx, -(y + h / 2) };
    t.sizeDelta = { w, h };
}

// Measured upwards from the lower edge, so y stays positive: bottom = 40 and h = 100 put the
// centre at 90.
void UiBuild::PlaceBottomCentre(wp::Object* object, float cx, float bottom, float w, float h)
{
    auto& t = object->GetTransform();
    t.anchorMin = t.anchorMax = { 0.5f, 0 };
    t.pivot = { 0.5f, 0.5f };
    t.anchoredPosition = { cx, bottom + h / 2 };
    t.sizeDelta = { w, h };
}

wp::Image* UiBuild::AddImage(wp::Object* object, const std::string& sprite, bool preserveAspect)
{
    auto* image = object->AddComponent<wp::Image>();
    image->SetSprite(sprite);
    image->SetPreserveAspect(preserveAspect);
    return image;
}

wp::Image* UiBuild::AddFill(wp::Object* object, wp::Color color)
{
    auto* image = object->AddComponent<wp::Image>();
    image->SetColor(color);
    return image;
}

wp::Text* UiBuild::AddText(wp::Object* object, const std::string& text, int fontSize, wp::Color color,
    wp::TextAnchor alignment, wp::FontStyle style)
{
    auto* label = object->AddComponent<wp::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetColor(color);
    label->SetAlignment(alignment);
    label->SetFontStyle(style);
    // A label over a button would otherwise take the touch meant for the button beneath it.
    label->SetRaycastTarget(false);
    return label;
}

wp::Text* UiBuild::AddLocalizedText(wp::Object* object, const std::string& key, int fontSize, wp::Color color,
    wp::TextAnchor alignment, wp::FontStyle style)
{
    // The key goes in as the label's initial text; LocalizeText is handed no key here, so this
    // text is where the key stands on the object.
    wp::Text* text = AddText(object, key, fontSize, color, alignment, style);
    object->AddComponent<LocalizeText>();
    return text;
}

// The upper bound is copied from the font size at the time of the call, so set that size first.
// The top bar's title, with 64 and 40, may range from 40 to 64.
void UiBuild::FitText(wp::Text* text, int minSize)
{
    auto& style = text->MutableStyle();
    style.bestFit = true;
    style.bestFitMaxSize = style.fontSize;
    style.bestFitMinSize = minSize;
}

wp::Button* UiBuild::AddButton(wp::Object* object, const std::string& sprite)
{
    AddImage(object, sprite);
    return object->AddComponent<wp::Button>();
}

wp::CanvasGroup* UiBuild::AddGroup(wp::Object* object) { return object->AddComponent<wp::CanvasGroup>(); }

// Affects only graphics already on this very object: children keep their own setting, and an image
// added afterwards still takes touches.
void UiBuild::ClickThrough(wp::Object* object)
{
    if (auto* image = object->GetComponent<wp::Image>())
        image->SetRaycastTarget(false);
    if (auto* text = object->GetComponent<wp::Text>())
        text->SetRaycastTarget(false);
}

wp::Object* UiBuild::ViewRoot(wp::Object* parent, const std::string& name)
{
    // Without a parent there is no object to take the runtime from, so the current one is used and
    // the view becomes a root object.
    wp::Runtime& runtime = parent ? parent->GetRuntime() : wp::Runtime::Current();
    wp::Object* root = runtime.CreateObject(name, parent);
    Stretch(root);
    AddGroup(root);
    return root;
}

wp::Object* UiBuild::TopBar(wp::Object* parent, const std::string& titleKey)
{
    wp::Object* bar = Child(parent, "TopBar");
    PlaceTopLeft(bar, 0, 0, 1080, 180);
    bar->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(1080, 180, 0, 0x8c63d6, 0x7048bd));
    // The title spans x 180 to 900 of the 1080 wide bar, which centres it and leaves 180 units
    // free at each end for buttons.
    if (!titleKey.empty())
        AddLocalizedLabel(bar, "Title", 180, 30, 720, 120, titleKey, 64, 40, Hex(0xffffff));
    return bar;
}

wp::Button* UiBuild::IconButton(wp::Object* parent, const std::string& name, const std::string& sprite, float x,
    float y, float size)
{
    wp::Object* object = Child(parent, name);
    PlaceTopLeft(object, x, y, size, size);
    return AddButton(object, sprite);
}

wp::Object* UiBuild::PopupPanel(wp::Object* root, float top, float width, float height)
{
    // Made before the panel area so that the dim lies beneath the panel.
    wp::Object* dim = Child(root, "Dim");
    AddFill(dim, Hex(0x000000, 0.6f));
    AdCover::Of(root->GetRuntime()).AddModalDim(dim);
    // The panel keeps to the area the shown ads leave free: it lives in a stretched area that the
    // clearance moves and scales, so the popup's own pop-in of the panel stays as it is.
    wp::Object* area = Child(root, "PanelArea");
    // Moving the pivot to the top edge makes a scaled area shrink towards its top middle; a centre
    // pivot would pull the panel's top edge down as well.
    area->GetTransform().pivot = { 0.5f, 1 };
    wp::Object* panel = Child(area, "_panel");
    PlaceTopCentre(panel, 0, top, width, height);
    root->AddComponent<AdClearance>()->FitPanel(area, panel);
    // Aspect is not preserved here, so the picture fills the whole width and height asked for.
    AddImage(panel, "panel", false);
    return panel;
}

wp::Image* UiBuild::AddPicture(wp::Object* parent, const std::string& name, float x, float y, float w, float h,
    const std::string& sprite)
{
    wp::Object* object = Child(parent, name);
    PlaceTopLeft(object, x, y, w, h);
    wp::Image* image = AddImage(object, sprite);
    // Has to follow AddImage, because it looks up the image that is already on the object.
    ClickThrough(object);
    return image;
}

wp::Text* UiBuild::AddLabel(wp::Object* parent, const std::string& name, float x, float y, float w, float h,
    const std::string& text, int fontSize, int minSize, wp::Color color, wp::TextAnchor alignment)
{
    wp::Object* object = Child(parent, name);
    PlaceTopLeft(object, x, y, w, h);
    wp::Text* label = AddText(object, text, fontSize, color, alignment);
    FitText(label, minSize);
    return label;
}

wp::Text* UiBuild::AddLocalizedLabel(wp::Object* parent, const std::string& name, float x, float y, float w, float h,
    const std::string& key, int fontSize, int minSize, wp::Color color, wp::TextAnchor alignment, wp::FontStyle style)
{
    wp::Object* object = Child(parent, name);
    PlaceTopLeft(object, x, y, w, h);
    wp::Text* label = AddLocalizedText(object, key, fontSize, color, alignment, style);
    FitText(label, minSize);
    return label;
}

wp::Button* UiBuild::AddBackgroundButton(wp::Object* object, std::shared_ptr<wp::TextureSource> background, Tint tint)
{
    auto* image = object->AddComponent<wp::Image>();
    image->SetTexture(std::move(background));
    auto* button = object->AddComponent<wp::Button>();
    // The image takes the touches with either tint; only Background also hands it to the button as
    // the graphic to recolour.
    if (tint == Tint::Background)
        button->SetTargetGraphic(image);
    return button;
}

wp::Button* UiBuild::AddCaptionButton(wp::Object* object, std::shared_ptr<wp::TextureSource> background,
    const std::string& captionKey, int fontSize, int minSize, Tint tint, wp::Color captionColor)
{
    wp::Button* button = AddBackgroundButton(object, std::move(background), tint);
    // The caption child stays stretched over the button, and AddText has turned its touches off,
    // so a press on the words still reaches the background.
    FitText(AddLocalizedText(Child(object, "Label"), captionKey, fontSize, captionColor), minSize);
    return button;
}

UiBuild::ScrollList UiBuild::AddScrollView(wp::Object* viewport, const std::string& contentName)
{
    ScrollList view;
    // The almost invisible fill gives the viewport a graphic of its own, so a drag that starts in
    // a gap between items is still caught.
    AddFill(viewport, Hex(0xffffff, 0.001f));
    viewport->AddComponent<wp::RectMask>();
    view.scroll = viewport->AddComponent<wp::ScrollRect>();
    view.content = viewport->GetRuntime().CreateObject(contentName, viewport);
    wp::Transform& t = view.content->GetTransform();
    // Anchored across the top edge with a top pivot, the content takes the viewport's width and
    // grows downwards as its height rises. The height starts at 0, so the caller or a fitter has
    // to set it.
    t.anchorMin = { 0, 1 };
    t.anchorMax = { 1, 1 };
    t.pivot = { 0.5f, 1 };
    t.sizeDelta = { 0, 0 };
    view.scroll->SetContent(view.content);
    // An ad over the lower part of the view would hide rows that cannot be scrolled out from
    // under it: the view ends above the ad while the ad shows.
    viewport->AddComponent<AdClearance>()->_fitted = { viewport };
    return view;
}

// Fills in the fitter, which stays null in a list made by AddScrollView alone.
UiBuild::ScrollList UiBuild::AddScrollList(wp::Object* viewport, const std::string& contentName,
    const ListColumn& column)
{
    ScrollList list = AddScrollView(viewport, contentName);
    auto* rows = list.content->AddComponent<wp::VerticalLayoutGroup>();
    rows->SetSpacing(column.spacing);
    rows->SetPadding(column.padding);
    rows->SetChildAlignment(wp::TextAnchor::UpperCenter);
    // Row heights are always set by the layout, so each row must report a preferred height, for
    // instance through a LayoutElement. Widths are set only with stretchRows.
    rows->SetChildControlSize(column.stretchRows, true);
    rows->SetChildForceExpand(column.stretchRows, false);
    // Sizes the content to its rows, which gives the scroll its range: three rows of 150 with
    // spacing 10 and no padding make 470.
    list.fitter = list.content->AddComponent<wp::ContentSizeFitter>();
    list.fitter->SetVerticalFit(wp::FitMode::PreferredSize);
    return list;
}

// rgb carries no opacity, which comes from alpha alone: Hex(0x000000, 0.6f) is the popup dim's 60
// percent black.
wp::Color UiBuild::Hex(unsigned rgb, float alpha) { return wp::Color::FromRgb(rgb, alpha); }
