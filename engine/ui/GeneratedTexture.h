#pragma once
#include "engine/ui/TextureSource.h"

#include <functional>
#include <vector>

namespace wp {

// A texture whose pixels a function paints (backgrounds, frames, gradients made at run time).
// The pixels exist only while someone needs them: Pixels() paints them on first use, and the
// renderer lets them go once it holds its own copy (ReleasePixels), so a view's drawn boxes cost
// memory only while they are on screen. Painting must give the same pixels every time.
class GeneratedTexture : public TextureSource {
public:
    // Writes width x height RGBA pixels, rows top down, into a zeroed buffer.
    using Painter = std::function<void(uint8_t* rgba, int width, int height)>;

    GeneratedTexture(int width, int height, Painter painter);

    int Width() const override { return _width; }
    int Height() const override { return _height; }
    uint64_t Version() const override { return 1; }
    const uint8_t* Pixels() const override;
    void ReleasePixels() override;
    // Whether the pixels are painted right now (tests).
    bool HoldsPixels() const { return !_pixels.empty(); }

private:
    int _width { 0 };
    int _height { 0 };
    Painter _painter;
    mutable std::vector<uint8_t> _pixels;
};

} // namespace wp
