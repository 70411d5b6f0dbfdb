/*
 * Creates UI elements and sets their anchors, positions and graphics for layouts written in code.
 * Each placement helper sets anchors, pivot, position and size together, so the last one called
 * wins: Child starts with Stretch, and a later Place call replaces it completely. The Add helpers
 * attach components to an object that already exists and return the main one for further settings.
 */
#include "app/shell/UiBuild.h"

#include "app/services/LocalizeText.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

wp::Object* UiBuild::Child(wp::Object* parent, const std::string& name)
{
    wp::Object* object = parent->GetRuntime().CreateObject(name, parent);
    Stretch(object);
    return object;
}

void UiBuild::Stretch(wp::Object* object)
{
    auto& t = object->GetTransform();
    t.anchorMin = { 0, 0 };
    t.anchorMax = { 1, 1 };
    t.pivot = { 0.5f, 0.5f };
    t.anchoredPosition = {};
    t.sizeDelta = {};
}

void UiBuild::PlaceTopLeft(wp::Object* object, float x, float y, float w, float h)
{
    auto& t = object->GetTransform();
    t.anchorMin = t.anchorMax = { 0, 1 };
    t.pivot = { 0.5f, 0.5f };
    // The position is that of the centre pivot, so half the size is added and y changes sign: (20,
    // 15, 120, 120) gives (80, -75).
    t.anchoredPosition = { x + w / 2, -(y + h / 2) };
    t.sizeDelta = { w, h };
}

void UiBuild::PlaceTopCentre(wp::Object* object, float cx, float y, float w, float h)
{
    auto& t = object->GetTransform();
    t.anchorMin = t.anchorMax = { 0.5f, 1 };
    t.pivot = { 0.5f, 0.5f };
    // Anchor and pivot are both centred horizontally, so cx needs no correction; y = 100 with h =
    // 50 gives -125.
    t.anchoredPosition = { cx, -(y + h / 2) };
    t.sizeDelta = { w, h };
}

void UiBuild::PlaceBottomCentre(wp::Object* object, float cx, float bottom, float w, float h)
{
    auto& t = object->GetTransform();
    t.anchorMin = t.anchorMax = { 0.5f, 0 };
    t.pivot = { 0.5f, 0.5f };
    // Measured upwards from the lower edge, so the sign stays: bottom = 40 with h = 100 gives 90.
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
    // A caption placed on a button must not take the tap meant for the button.
    label->SetRaycastTarget(false);
    return label;
}

wp::Text* UiBuild::AddLocalizedText(wp::Object* object, const std::string& key, int fontSize, wp::Color color,
    wp::TextAnchor alignment, wp::FontStyle style)
{
    // LocalizeText is added without any argument, so the label's text is the only place where the
    // key is passed on.
    wp::Text* text = AddText(object, key, fontSize, color, alignment, style);
    object->AddComponent<LocalizeText>();
    return text;
}

void UiBuild::FitText(wp::Text* text, int minSize)
{
    auto& style = text->MutableStyle();
    style.bestFit = true;
    // The upper limit is the font size at the time of this call; a size set later does not move
    // it.
    style.bestFitMaxSize = style.fontSize;
    style.bestFitMinSize = minSize;
}

wp::Button* UiBuild::AddButton(wp::Object* object, const std::string& sprite)
{
    AddImage(object, sprite);
    return object->AddComponent<wp::Button>();
}

wp::CanvasGroup* UiBuild::AddGroup(wp::Object* object) { return object->AddComponent<wp::CanvasGroup>(); }

void UiBuild::ClickThrough(wp::Object* object)
{
    // Only graphics already on the object are affected, so this has to follow the Add call.
    if (auto* image = object->GetComponent<wp::Image>())
        image->SetRaycastTarget(false);
    if (auto* text = object->GetComponent<wp::Text>())
        text->SetRaycastTarget(false);
}

wp::Color UiBuild::Hex(unsigned rgb, float alpha)
{
    // Red, green and blue come from bits 16, 8 and 0 upwards: 0xf1ecfa gives 241/255, 236/255 and
    // 250/255. Bits above the lowest 24 are ignored.
    return { ((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, alpha };
}
