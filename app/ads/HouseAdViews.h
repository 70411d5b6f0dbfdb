#pragma once
#include "app/ads/HouseAdInventory.h"
#include "engine/core/Math.h"

#include <string>

namespace wp {
class Button;
class Object;
class Runtime;
class Text;
} // namespace wp

// Builds the house ads the local ad service shows, from coloured panels and texts (and a picture
// of the content pack when the creative names one). Canvas units throughout: the reference
// canvas is 1080×1920, origin top left.
class HouseAdViews {
public:
    // Drawing order of the ad canvases: banner and MREC over the app, full-screen ads over those,
    // toasts over everything.
    static constexpr int ViewsSortingOrder = 30000;
    static constexpr int FullScreenSortingOrder = 31000;
    static constexpr int ToastsSortingOrder = 32000;

    struct FullScreen {
        // Raw: what the builder has just made, for the caller to wire up at once; nothing keeps it.
        wp::Object* root { nullptr };
        wp::Button* close { nullptr };
        wp::Button* cta { nullptr };
        wp::Text* countdown { nullptr };
    };
    struct Box {
        // Raw: what the builder has just made, for the caller to wire up at once; nothing keeps it.
        wp::Object* root { nullptr };
        wp::Button* body { nullptr };
        wp::Button* cta { nullptr };
    };
    enum class BoxLayout { Strip, Rectangle };

    // A root canvas that survives scene changes.
    static wp::Object* BuildCanvas(wp::Runtime& runtime, const std::string& name, int sortingOrder);
    // A full-screen ad on a canvas of its own; its close button starts hidden.
    static FullScreen BuildFullScreen(wp::Runtime& runtime, const std::string& name, const HouseAdCreative& creative,
        bool rewarded);
    // A banner strip or an MREC box under parent, to be placed with Place.
    static Box BuildBox(wp::Runtime& runtime, wp::Object* parent, const std::string& name,
        const HouseAdCreative& creative, BoxLayout layout, wp::Vec2 size);
    // Puts an element at a canvas rectangle (top-left corner and size, y down).
    static void Place(wp::Object& element, wp::Rect canvasRect);
};
