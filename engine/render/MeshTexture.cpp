/*
 * Holds a decoded picture and answers what it looks like around a point. LoadPng checks the file
 * and its size, decodes it to RGBA bytes and hands them to the constructor. AverageAround turns
 * the stored display values into linear light through a lookup table, averages them there and
 * converts the mean back to a display value.
 */
#include "engine/render/MeshTexture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <png.h>

namespace wp {

namespace {
    const std::array<float, 256>& DisplayToLinear()
    {
        // Built on the first call and kept: AverageAround reads three entries per texel, and the
        // lookup spares it a pow for each.
        static const std::array<float, 256> table = [] {
            std::array<float, 256> t {};
            for (int i = 0; i < 256; ++i) {
                float v = static_cast<float>(i) / 255.f;
                t[static_cast<size_t>(i)] = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
            }
            return t;
        }();
        return table;
    }

    float LinearToDisplay(float v)
    {
        v = std::clamp(v, 0.f, 1.f);
        return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
    }
}

MeshTexture::MeshTexture(int width, int height, std::vector<uint8_t> rgba)
    : _width(width)
    , _height(height)
    , _rgba(std::move(rgba))
{
    // Missing bytes are filled up with 255 (opaque white) and surplus ones cut off, so the texel
    // offsets AverageAround computes stay inside the array. A negative size counts as 0.
    _rgba.resize(static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)) * 4, 255);
}

std::shared_ptr<MeshTexture> MeshTexture::LoadPng(const std::filesystem::path& file, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::shared_ptr<MeshTexture> {
        if (error)
            *error = fmt::format("{}: {}", file.string(), why);
        return nullptr;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return fail("no such file");
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return fail(fmt::format("not a readable PNG ({})", image.message));
    // The size comes from the header alone, so an oversized picture is refused before its pixel
    // buffer is allocated.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSize || image.height > kMaxSize) {
        png_image_free(&image);
        return fail(fmt::format("a texture of {}×{} (at most {} on a side)", image.width, image.height, kMaxSize));
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return fail(fmt::format("damaged PNG ({})", why));
    }
    return std::make_shared<MeshTexture>(static_cast<int>(image.width), static_cast<int>(image.height), std::move(rgba));
}

Color MeshTexture::AverageAround(Vec2 uv, int radius) const
{
    if (_width < 1 || _height < 1)
        return {};
    const auto& linear = DisplayToLinear();
    // A coordinate of 0.5 across 4 texels picks texel 2; 1.0 gives 4, which the clamp brings back
    // to 3.
    const int cx = std::clamp(static_cast<int>(std::floor(uv.x * static_cast<float>(_width))), 0, _width - 1);
    const int cy = std::clamp(static_cast<int>(std::floor(uv.y * static_cast<float>(_height))), 0, _height - 1);
    float sum[4] {};
    int n = 0;
    for (int y = std::max(0, cy - radius); y <= std::min(_height - 1, cy + radius); ++y)
        for (int x = std::max(0, cx - radius); x <= std::min(_width - 1, cx + radius); ++x) {
            const uint8_t* p = &_rgba[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4];
            for (int k = 0; k < 3; ++k)
                sum[k] += linear[p[k]];
            sum[3] += static_cast<float>(p[3]) / 255.f;
            ++n;
        }
    // The window is cut at the edges, not wrapped: radius 1 in the corner of a large picture
    // averages 4 texels instead of 9. For a radius from 0 up it holds the centre texel, so n is at
    // least 1.
    const float inv = 1.f / static_cast<float>(n);
    return { LinearToDisplay(sum[0] * inv), LinearToDisplay(sum[1] * inv), LinearToDisplay(sum[2] * inv), sum[3] * inv };
}

} // namespace wp
