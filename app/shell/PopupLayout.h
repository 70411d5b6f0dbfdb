#pragma once
#include "engine/core/Math.h"
#include "engine/ui/TextAnchor.h"

#include <string>

namespace wp {
class Button;
class Image;
class Object;
class Runtime;
class Text;
} // namespace wp

// The building blocks of the app's own popups (settings, language, consent), so they share one
// look: a shade over the screen, a rounded panel of the content pack, localised labels and
// rounded buttons. Rectangles are canvas units of the 1080×1920 reference canvas, given from the
// parent's top-left corner with y down.
class PopupLayout {
public:
    static constexpr wp::Color Ink { 0.24f, 0.17f, 0.36f, 1 };
    static constexpr wp::Color Accent { 0.49f, 0.34f, 0.76f, 1 };
    static constexpr wp::Color Muted { 0.62f, 0.62f, 0.66f, 1 };
    static constexpr wp::Color ShadeColor { 0, 0, 0, 0.6f };
    static constexpr wp::Color RowTint { 0.93f, 0.90f, 1.0f, 1 };
    static constexpr const char* PanelSprite = "panel.png";

    // Puts an element at a rectangle of its parent (top-left corner and size, y down).
    static void Place(wp::Object& element, wp::Rect rect);
    // Puts an element of the given size at the centre of its parent, moved by offset (y down).
    static void PlaceCentred(wp::Object& element, wp::Vec2 size, wp::Vec2 offset = {});

    static wp::Object* Element(wp::Runtime& runtime, wp::Object* parent, const std::string& name, wp::Rect rect);
    // A translucent shade over the whole parent that takes every touch, so nothing behind the
    // popup reacts while it is up.
    static wp::Image* Shade(wp::Runtime& runtime, wp::Object* parent);
    // The popup's panel, centred in the parent.
    static wp::Image* Panel(wp::Runtime& runtime, wp::Object* parent, const std::string& name, wp::Vec2 size);
    // A text that does not take touches. With localised, text is a localisation key and the label
    // follows the language.
    static wp::Text* Label(wp::Runtime& runtime, wp::Object* parent, const std::string& name, wp::Rect rect,
        const std::string& text, int fontSize, wp::TextAnchor alignment, wp::Color color, bool localised = true,
        bool bold = false);
    // A button drawn by one picture of the content pack.
    static wp::Button* IconButton(wp::Runtime& runtime, wp::Object* parent, const std::string& name, wp::Rect rect,
        const std::string& sprite);
    // A rounded rectangle behind a button or a row, tinted: a small picture drawn sliced, so its
    // corners stay round and its rim even whatever the element's shape (the panel's picture
    // stretched to a button squashed both).
    static void RoundedBack(wp::Image& image, wp::Color tint);
    // A rounded button in fill colour with a centred, localised caption (its child "Text").
    static wp::Button* CaptionButton(wp::Runtime& runtime, wp::Object* parent, const std::string& name, wp::Rect rect,
        wp::Color fill, const std::string& captionKey, int fontSize = 56);
};
