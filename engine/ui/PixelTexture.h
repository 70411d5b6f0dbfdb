#pragma once
#include "engine/ui/TextureSource.h"

#include <vector>

namespace wp {

// A texture held in memory; writing pixels bumps the version.
class PixelTexture : public TextureSource {
public:
    PixelTexture() = default;
    PixelTexture(int width, int height) { Resize(width, height); }

    int Width() const override { return _width; }
    int Height() const override { return _height; }
    uint64_t Version() const override { return _version; }
    const uint8_t* Pixels() const override { return _pixels.empty() ? nullptr : _pixels.data(); }

    void Resize(int width, int height);
    // rgba: width × height × 4 bytes, rows top down.
    void SetPixels(int width, int height, const uint8_t* rgba);
    std::vector<uint8_t>& MutablePixels()
    {
        ++_version;
        return _pixels;
    }

private:
    int _width { 0 };
    int _height { 0 };
    uint64_t _version { 1 };
    std::vector<uint8_t> _pixels;
};

} // namespace wp
