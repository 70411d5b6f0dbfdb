/*
 * Paints on demand into a buffer: the first Pixels() call runs the painter, later calls return the
 * same buffer, and after ReleasePixels() the next call paints again. A texture with no area yields
 * null.
 */
#include "engine/ui/GeneratedTexture.h"

namespace wp {

GeneratedTexture::GeneratedTexture(int width, int height, Painter painter)
    : _width(width > 0 ? width : 0)
    , _height(height > 0 ? height : 0)
    , _painter(std::move(painter))
{
}

const uint8_t* GeneratedTexture::Pixels() const
{
    if (_width == 0 || _height == 0)
        return nullptr;
    if (_pixels.empty()) {
        _pixels.assign(static_cast<size_t>(_width) * _height * 4, 0);
        if (_painter)
            _painter(_pixels.data(), _width, _height);
    }
    return _pixels.data();
}

void GeneratedTexture::ReleasePixels()
{
    // Swapped out, not cleared: clear() would keep the capacity.
    std::vector<uint8_t>().swap(_pixels);
}

} // namespace wp
