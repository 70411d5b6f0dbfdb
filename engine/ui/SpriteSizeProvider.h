#pragma once
#include "engine/core/Math.h"

#include <string>

namespace wp {

// Native sizes of named sprites, in canvas units (Image::SetNativeSize, preferred sizes).
// The renderer provides one (Provide<SpriteSizeProvider>).
class SpriteSizeProvider {
public:
    virtual ~SpriteSizeProvider() = default;
    // {0, 0} when the sprite is unknown.
    virtual Vec2 SpriteSize(const std::string& name) = 0;
};

} // namespace wp
