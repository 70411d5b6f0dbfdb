/*
 * Stores RGBA pixels, four bytes each, and raises a version number on every write so that readers
 * can notice changes.
 */
#include "engine/ui/PixelTexture.h"

#include <cstring>

namespace wp {

void PixelTexture::Resize(int width, int height)
{
    _width = width > 0 ? width : 0;
    _height = height > 0 ? height : 0;
    _pixels.assign(static_cast<size_t>(_width) * _height * 4, 0);
    ++_version;
}

void PixelTexture::SetPixels(int width, int height, const uint8_t* rgba)
{
    if (width != _width || height != _height)
        Resize(width, height);
    // A null source keeps the current pixels, or the zeros left by a resize.
    if (rgba && !_pixels.empty())
        std::memcpy(_pixels.data(), rgba, _pixels.size());
    ++_version;
}

} // namespace wp
