#pragma once
#include "engine/core/Math.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextStyle.h"

#include <memory>
#include <string>

namespace wp {
class Button;
class CanvasGroup;
class ContentSizeFitter;
class Image;
class Object;
class TextureSource;
class ScrollRect;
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

    // The root of a screen or popup: it fills its parent and fades as a whole.
    static wp::Object* ViewRoot(wp::Object* parent, const std::string& name);
    // The purple bar along the top of a list screen (1080 × 180), with its localised title
    // unless titleKey is empty.
    static wp::Object* TopBar(wp::Object* parent, const std::string& titleKey);
    // A square button drawn by one picture of the content pack, at (x, y) of its parent.
    static wp::Button* IconButton(wp::Object* parent, const std::string& name, const std::string& sprite, float x,
        float y, float size);
    // A popup's dim layer ("Dim"), which takes every touch outside the panel, and its panel
    // ("_panel", the content pack's panel picture), centred with its top edge at top.
    static wp::Object* PopupPanel(wp::Object* root, float top, float width, float height);
    // A picture at (x, y, w, h) of its parent that lets touches through (icons and marks).
    static wp::Image* AddPicture(wp::Object* parent, const std::string& name, float x, float y, float w, float h,
        const std::string& sprite);
    // A text at (x, y, w, h) of its parent that shrinks down to minSize to fit (names, titles).
    static wp::Text* AddLabel(wp::Object* parent, const std::string& name, float x, float y, float w, float h,
        const std::string& text, int fontSize, int minSize, wp::Color color,
        wp::TextAnchor alignment = wp::TextAnchor::MiddleCenter);
    // The same with a localised text that follows the language (titles, messages, captions).
    static wp::Text* AddLocalizedLabel(wp::Object* parent, const std::string& name, float x, float y, float w, float h,
        const std::string& key, int fontSize, int minSize, wp::Color color,
        wp::TextAnchor alignment = wp::TextAnchor::MiddleCenter, wp::FontStyle style = wp::FontStyle::Bold);
    // Whether a button's background darkens while it is pressed and greys while it is disabled.
    enum class Tint { None, Background };
    // A background drawn at run time and the button on it: a card or pill the whole of which
    // takes the touch.
    static wp::Button* AddBackgroundButton(wp::Object* object, std::shared_ptr<wp::TextureSource> background,
        Tint tint = Tint::Background);
    // A pill button with a localised caption (its child "Label") that shrinks to fit.
    static wp::Button* AddCaptionButton(wp::Object* object, std::shared_ptr<wp::TextureSource> background,
        const std::string& captionKey, int fontSize, int minSize, Tint tint, wp::Color captionColor = { 1, 1, 1, 1 });

    // How the rows of a scrolling list are laid out.
    struct ListColumn {
        float spacing { 0 };
        wp::Padding padding {};
        // The rows take the list's width (otherwise each keeps its own).
        bool stretchRows { true };
    };
    struct ScrollList {
        // Raw: what the builder has just made, for the caller to wire up at once; nothing keeps it.
        wp::ScrollRect* scroll { nullptr };
        wp::Object* content { nullptr };
        wp::ContentSizeFitter* fitter { nullptr };
    };
    // Makes the placed viewport scroll: masked, transparent but taking the drags, its content
    // (contentName) anchored to the top and as wide as the viewport; the caller places the items.
    static ScrollList AddScrollView(wp::Object* viewport, const std::string& contentName);
    // The same as a vertical list: the rows in a column, the content as tall as its rows.
    static ScrollList AddScrollList(wp::Object* viewport, const std::string& contentName, const ListColumn& column);

    static wp::Color Hex(unsigned rgb, float alpha = 1);
};
