#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>

namespace wp {
class GeneratedTexture;
}

// Button and card backgrounds drawn at run time: a rounded rectangle with a vertical colour
// gradient, an outline and a soft lower shade, anti-aliased, at the exact size it is shown. The
// picture pack has square icons and full-screen art but no stretchable frames, and stretching a
// rounded picture to another aspect squashes its corners. The pixels are painted when the renderer
// needs them and let go once it has its own copy, so a hidden view's boxes cost no memory.
struct RoundedBox {
    int width { 400 };
    int height { 140 };
    float radius { 70 };
    wp::Color top { 1, 1, 1, 1 };
    wp::Color bottom { 1, 1, 1, 1 };
    wp::Color outline { 0, 0, 0, 0 };
    float outlineWidth { 0 };
    // Depth of the darker band along the lower edge (a pressed-in look), in pixels.
    float shade { 0 };

    std::shared_ptr<wp::GeneratedTexture> Render() const;
    // Writes the box's width x height RGBA pixels, rows top down.
    void Paint(uint8_t* rgba) const;
    // The common case of a view's background: colours as 0xRRGGBB, no outline unless its width
    // is given.
    static std::shared_ptr<wp::GeneratedTexture> Texture(int w, int h, float radius, unsigned top, unsigned bottom,
        unsigned outline = 0, float outlineWidth = 0, float shade = 0, float alpha = 1);
    // The pill of a popup's buttons: fully rounded ends, a white outline and a lower shade.
    static std::shared_ptr<wp::GeneratedTexture> Pill(int w, int h, unsigned top, unsigned bottom);
    // Coverage and colour of one pixel centre (x, y), for tests of the shape.
    wp::Color PixelAt(float x, float y) const;
};
