/*
 * Builds popup parts as canvas objects, with geometry given y down and converted to the y-up
 * transform on placing. A popup would call Shade before Panel, since later siblings draw over
 * earlier ones, and then hang labels and buttons under the panel. Element and Place carry the
 * rectangle-based parts, and CaptionButton combines RoundedBack with Label. The functions hold no
 * state: everything made belongs to the object tree, and the returned pointers are for further
 * set-up.
 */
#include "app/shell/PopupLayout.h"

#include "app/shell/AdClearance.h"
#include "app/shell/AdCover.h"
#include "app/shell/LocalizeText.h"
#include "app/shell/RoundedBox.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// Both anchors meet at the parent's top-left corner, so sizeDelta is the size itself. A rect { 40,
// 100, 200, 80 } gives position (40, -100) and size (200, 80).
void PopupLayout::Place(wp::Object& element, wp::Rect rect)
{
    wp::Transform& t = element.GetTransform();
    t.anchorMin = t.anchorMax = { 0, 1 };
    t.pivot = { 0, 1 };
    t.anchoredPosition = { rect.x, -rect.y };
    t.sizeDelta = { rect.w, rect.h };
}

// An offset of { 0, 50 } becomes anchoredPosition (0, -50), which puts the element's centre 50
// units below the parent's.
void PopupLayout::PlaceCentred(wp::Object& element, wp::Vec2 size, wp::Vec2 offset)
{
    wp::Transform& t = element.GetTransform();
    t.anchorMin = t.anchorMax = { 0.5f, 0.5f };
    t.pivot = { 0.5f, 0.5f };
    t.anchoredPosition = { offset.x, -offset.y };
    t.sizeDelta = size;
}

wp::Object* PopupLayout::Element(wp::Runtime& runtime, wp::Object* parent, const std::string& name, wp::Rect rect)
{
    wp::Object* o = runtime.CreateObject(name, parent);
    Place(*o, rect);
    return o;
}

wp::Image* PopupLayout::Shade(wp::Runtime& runtime, wp::Object* parent)
{
    wp::Object* o = runtime.CreateObject("Shade", parent);
    o->GetTransform().StretchToParent();
    auto* image = o->AddComponent<wp::Image>();
    image->SetColor(ShadeColor);
    // Reported to the runtime's AdCover as a modal dim, so every shade made here is known there.
    AdCover::Of(runtime).AddModalDim(o);
    return image;
}

namespace {
// The rounded back of buttons and rows: the panel's colours and rim at a button's scale.
constexpr float kBackRadius = 34;
// Must stay at least kBackRadius, or the corner curve would run into the stretched part of the
// sliced picture.
constexpr float kBackBorder = 38;
}

wp::Image* PopupLayout::Panel(wp::Runtime& runtime, wp::Object* parent, const std::string& name, wp::Vec2 size)
{
    // The panel keeps to the area the shown ads leave free (see UiBuild::PopupPanel).
    wp::Object* area = runtime.CreateObject("PanelArea", parent);
    area->GetTransform().StretchToParent();
    // With the pivot at the top centre, scaling the area leaves its top edge where it is.
    area->GetTransform().pivot = { 0.5f, 1 };
    wp::Object* o = runtime.CreateObject(name, area);
    parent->AddComponent<AdClearance>()->FitPanel(area, o);
    PlaceCentred(*o, size);
    auto* image = o->AddComponent<wp::Image>();
    image->SetSprite(PanelSprite);
    return image;
}

void PopupLayout::RoundedBack(wp::Image& image, wp::Color tint)
{
    RoundedBox box;
    // 2 * 38 + 8 = 84 pixels square: the fixed borders take 38 on each side and leave an 8-pixel
    // middle to stretch. The 34-pixel corners and the 5-pixel rim lie wholly within the borders.
    box.width = box.height = 2 * static_cast<int>(kBackBorder) + 8;
    box.radius = kBackRadius;
    box.top = { 1, 0.98f, 0.94f, 1 };
    box.bottom = { 0.96f, 0.93f, 0.88f, 1 };
    box.outline = { 0.49f, 0.34f, 0.76f, 1 };
    box.outlineWidth = 5;
    image.SetTexture(box.Render());
    image.SetType(wp::ImageType::Sliced);
    image.SetBorder({ kBackBorder, kBackBorder, kBackBorder, kBackBorder });
    image.SetColor(tint);
}

wp::Text* PopupLayout::Label(wp::Runtime& runtime, wp::Object* parent, const std::string& name, wp::Rect rect,
    const std::string& text, int fontSize, wp::TextAnchor alignment, wp::Color color, bool localised, bool bold)
{
    wp::Object* o = Element(runtime, parent, name, rect);
    auto* label = o->AddComponent<wp::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetAlignment(alignment);
    label->SetColor(color);
    // Lets a tap on the words reach the button or row behind them.
    label->SetRaycastTarget(false);
    if (bold)
        label->SetFontStyle(wp::FontStyle::Bold);
    // Long translations shrink to fit rather than being cut.
    wp::TextStyle& style = label->MutableStyle();
    style.bestFit = true;
    style.bestFitMaxSize = fontSize;
    // Integer half: a 56 label may shrink to 28, a 45 one to 22.
    style.bestFitMinSize = fontSize / 2;
    // Comes after SetText because LocalizeText takes the widget's text as its key when it awakes.
    if (localised)
        o->AddComponent<LocalizeText>();
    return label;
}

wp::Button* PopupLayout::IconButton(wp::Runtime& runtime, wp::Object* parent, const std::string& name, wp::Rect rect,
    const std::string& sprite)
{
    wp::Object* o = Element(runtime, parent, name, rect);
    auto* image = o->AddComponent<wp::Image>();
    image->SetSprite(sprite);
    // The picture may fill only part of rect when their proportions differ.
    image->SetPreserveAspect(true);
    return o->AddComponent<wp::Button>();
}

wp::Button* PopupLayout::CaptionButton(wp::Runtime& runtime, wp::Object* parent, const std::string& name,
    wp::Rect rect, wp::Color fill, const std::string& captionKey, int fontSize)
{
    wp::Object* o = Element(runtime, parent, name, rect);
    auto* image = o->AddComponent<wp::Image>();
    // Tinted: a rounded button whose rim is a darker shade of the fill.
    RoundedBack(*image, fill);
    auto* button = o->AddComponent<wp::Button>();
    // The label's rectangle starts at 0, 0 because it is relative to the button, not to the
    // button's parent.
    Label(runtime, o, "Text", { 0, 0, rect.w, rect.h }, captionKey, fontSize, wp::TextAnchor::MiddleCenter,
        { 1, 1, 1, 1 }, true, true);
    return button;
}
