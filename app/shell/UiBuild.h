#pragma once
#include "engine/core/Math.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextStyle.h"

#include <string>

namespace wp {
class Button;
class CanvasGroup;
class Image;
class Object;
class Text;
} // namespace wp

// Small helpers for the authored view layouts. Layouts are written in the units of the
// 1080×1920 reference canvas, with rectangles given from their parent's top-left corner and y
// growing downwards, the way a designer reads a mock-up; the helpers turn that into anchors and
// anchored positions (y up) so the element keeps its place when its parent is stretched.
class UiBuild {
public:
    // A child element; without placement it stretches over its parent.
    static wp::Object* Child(wp::Object* parent, const std::string& name);
    // Stretches the element over its parent (anchors 0..1, no offsets).
    static void Stretch(wp::Object* object);
    // Anchors the element to its parent's top-left corner and places its rectangle at (x, y, w, h).
    static void PlaceTopLeft(wp::Object* object, float x, float y, float w, float h);
    // Anchors the element to its parent's top centre; cx is the offset of its centre from the
    // parent's middle.
    static void PlaceTopCentre(wp::Object* object, float cx, float y, float w, float h);
    // Anchors the element to its parent's bottom centre; bottom is the distance of its lower edge
    // from the parent's lower edge.
    static void PlaceBottomCentre(wp::Object* object, float cx, float bottom, float w, float h);

    static wp::Image* AddImage(wp::Object* object, const std::string& sprite, bool preserveAspect = true);
    // A plain coloured rectangle.
    static wp::Image* AddFill(wp::Object* object, wp::Color color);
    static wp::Text* AddText(wp::Object* object, const std::string& text, int fontSize, wp::Color color,
        wp::TextAnchor alignment = wp::TextAnchor::MiddleCenter, wp::FontStyle style = wp::FontStyle::Bold);
    // A text that shows the localised text of key and follows language changes.
    static wp::Text* AddLocalizedText(wp::Object* object, const std::string& key, int fontSize, wp::Color color,
        wp::TextAnchor alignment = wp::TextAnchor::MiddleCenter, wp::FontStyle style = wp::FontStyle::Bold);
    // Lets the text shrink from its font size down to minSize until it fits its rectangle (texts
    // whose length depends on the language).
    static void FitText(wp::Text* text, int minSize);
    // A button whose own image is the touch target.
    static wp::Button* AddButton(wp::Object* object, const std::string& sprite);
    static wp::CanvasGroup* AddGroup(wp::Object* object);
    // Touches fall through the element's graphic (decorations over buttons).
    static void ClickThrough(wp::Object* object);

    static wp::Color Hex(unsigned rgb, float alpha = 1);
};
