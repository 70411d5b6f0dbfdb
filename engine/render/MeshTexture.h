#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wp {

// A picture painted onto meshes through their texture coordinates: RGBA bytes in display (sRGB)
// values, like every colour of the renderer, rows top first, so (0, 0) is the top-left corner.
// Shared by every part of a model (one atlas per model), never edited once made.
class MeshTexture {
public:
    // Larger pictures are refused: a character's atlas is 512×320.
    static constexpr int kMaxSize = 2048;

    MeshTexture(int width, int height, std::vector<uint8_t> rgba);

    // A PNG file; nothing, with the file and the reason in error, when it is missing, damaged,
    // empty or larger than kMaxSize on a side.
    static std::shared_ptr<MeshTexture> LoadPng(const std::filesystem::path& file, std::string* error = nullptr);

    int Width() const { return _width; }
    int Height() const { return _height; }
    const std::vector<uint8_t>& Pixels() const { return _rgba; }
    // The mean colour of the texels within `radius` of uv (clamped at the edges), averaged in
    // linear light: what a part looks like from afar, for drawing without textures.
    Color AverageAround(Vec2 uv, int radius) const;

private:
    int _width;
    int _height;
    std::vector<uint8_t> _rgba;
};

} // namespace wp
