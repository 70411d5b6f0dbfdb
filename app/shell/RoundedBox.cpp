#include "app/shell/RoundedBox.h"

#include "app/shell/UiBuild.h"

#include "engine/ui/PixelTexture.h"

#include <algorithm>
#include <cmath>

namespace {

// Signed distance from p to the rounded rectangle's edge (negative inside).
float RoundedDistance(float px, float py, float w, float h, float r)
{
    const float hx = w / 2, hy = h / 2;
    r = std::min({ r, hx, hy });
    const float qx = std::fabs(px - hx) - (hx - r);
    const float qy = std::fabs(py - hy) - (hy - r);
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

wp::Color Mix(wp::Color a, wp::Color b, float t)
{
    return { wp::Lerp(a.r, b.r, t), wp::Lerp(a.g, b.g, t), wp::Lerp(a.b, b.b, t), wp::Lerp(a.a, b.a, t) };
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

} // namespace

wp::Color RoundedBox::PixelAt(float x, float y) const
{
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float d = RoundedDistance(x, y, w, h, radius);
    const float coverage = std::clamp(0.5f - d, 0.f, 1.f);
    if (coverage <= 0)
        return { 0, 0, 0, 0 };
    wp::Color c = Mix(top, bottom, h > 1 ? y / (h - 1) : 0);
    if (shade > 0) {
        // The lower band is the fill a third darker, blended in over one pixel.
        const float inner = RoundedDistance(x, y + shade, w, h, radius);
        const float band = std::clamp(0.5f + inner, 0.f, 1.f);
        c = Mix(c, { c.r * 0.66f, c.g * 0.66f, c.b * 0.66f, c.a }, band);
    }
    if (outlineWidth > 0) {
        const float edge = std::clamp(d + outlineWidth + 0.5f, 0.f, 1.f);
        c = Mix(c, outline, edge * outline.a);
        c.a = std::max(c.a, edge * outline.a);
    }
    c.a *= coverage;
    return c;
}

std::shared_ptr<wp::PixelTexture> RoundedBox::Render() const
{
    auto texture = std::make_shared<wp::PixelTexture>(width, height);
    auto& pixels = texture->MutablePixels();
    pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            wp::Color c = PixelAt(x + 0.5f, y + 0.5f);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(c.a);
        }
    return texture;
}

std::shared_ptr<wp::PixelTexture> RoundedBox::Pill(int w, int h, unsigned top, unsigned bottom)
{
    return Texture(w, h, h / 2.f, top, bottom, 0xffffff, 6, 10);
}

std::shared_ptr<wp::PixelTexture> RoundedBox::Texture(int w, int h, float radius, unsigned top, unsigned bottom,
    unsigned outline, float outlineWidth, float shade, float alpha)
{
    RoundedBox box;
    box.width = w;
    box.height = h;
    box.radius = radius;
    box.top = UiBuild::Hex(top, alpha);
    box.bottom = UiBuild::Hex(bottom, alpha);
    if (outlineWidth > 0)
        box.outline = UiBuild::Hex(outline);
    box.outlineWidth = outlineWidth;
    box.shade = shade;
    return box.Render();
}
