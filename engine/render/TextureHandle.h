#pragma once
#include <cstdint>

namespace wp {

// Names a texture of a Renderer. Slots are reused with a new generation, so a handle kept after
// its texture was destroyed finds nothing instead of someone else's texture.
struct TextureHandle {
    uint32_t index { 0 };
    uint32_t generation { 0 };
    bool Valid() const { return generation != 0; }
    bool operator==(const TextureHandle&) const = default;
};

// Pixel layouts of textures whose content is updated every frame (camera and video pictures).
enum class StreamingFormat {
    Rgba32, // 4 bytes per pixel, R G B A in memory order
    // As Rgba32, with every alpha 255 (camera and video pictures). Kept in the screen's own layout
    // where that has no alpha (a window's XRGB), so a copy onto the screen, scaled or not, is a
    // plain copy without converting every pixel.
    Rgbx32,
    Yuv420, // planar Y, U, V (I420), as decoders deliver it
};

} // namespace wp
