#pragma once
#include <cstdint>

namespace wp {

// Pixels the app produces at run time (camera picture, video frame, recorded thumbnail) for a
// RawImage (or an Image) to show. RGBA, 8 bits per channel, rows top down, no padding. The
// renderer uploads again when Version() changes. Main thread only.
class TextureSource {
public:
    virtual ~TextureSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual uint64_t Version() const = 0;
    virtual const uint8_t* Pixels() const = 0;
    // The renderer has made its own copy of the current pixels and draws from that. A source that
    // can make its pixels again (GeneratedTexture) lets them go until Pixels() is asked again;
    // the version stays the same. Others keep them.
    virtual void ReleasePixels() { }
};

} // namespace wp
