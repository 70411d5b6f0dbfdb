#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/TextureSource.h"

#include <memory>
#include <string>

namespace wp {

// A texture drawn as is: a run-time picture (camera, video) or a picture file by name.
class RawImage : public Graphic {
public:
    GraphicKind Kind() const override { return GraphicKind::RawImage; }

    const std::shared_ptr<TextureSource>& Texture() const { return _texture; }
    void SetTexture(std::shared_ptr<TextureSource> texture) { _texture = std::move(texture); }
    // A picture file of the content, used when no run-time texture is set.
    const std::string& TextureName() const { return _textureName; }
    void SetTextureName(std::string name) { _textureName = std::move(name); }
    // The part of the texture shown, in 0..1 with the origin at the bottom left (x, y, w, h);
    // a negative w or h mirrors.
    const Rect& UvRect() const { return _uvRect; }
    void SetUvRect(Rect uv) { _uvRect = uv; }

private:
    std::shared_ptr<TextureSource> _texture;
    std::string _textureName;
    Rect _uvRect { 0, 0, 1, 1 };
};

} // namespace wp
