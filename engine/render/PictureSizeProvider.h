#pragma once
#include "engine/render/Renderer.h"
#include "engine/ui/SpriteSizeProvider.h"

namespace wp {

// Native sprite sizes from the pictures themselves: one canvas unit per picture pixel.
// Provide it as the runtime's SpriteSizeProvider service.
class PictureSizeProvider : public SpriteSizeProvider {
public:
    explicit PictureSizeProvider(Renderer& renderer) : _renderer(renderer) { }
    Vec2 SpriteSize(const std::string& name) override
    {
        auto size = _renderer.PictureSize(name);
        return size ? *size : Vec2 {};
    }

private:
    Renderer& _renderer;
};

} // namespace wp
