#include "app/shell/RoundedBox.h"

#include "engine/ui/GeneratedTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// How far p lies beyond the straight part of the rectangle, along x or y.
float OffsetX(float px, float w, float h, float r)
{
    const float hx = w / 2;
    r = std::min({ r, hx, h / 2 });
    return std::fabs(px - hx) - (hx - r);
}

float OffsetY(float py, float w, float h, float r) { return OffsetX(py, h, w, r); }

// Signed distance from p to the rounded rectangle's edge (negative inside).
float RoundedDistance(float px, float py, float w, float h, float r)
{
    const float qx = OffsetX(px, w, h, r);
    const float qy = OffsetY(py, w, h, r);
    r = std::min({ r, w / 2, h / 2 });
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
        // With height 136 and shade 10, the band along the straight bottom goes from 0 at y =
        // 125.5 to 1 at y = 126.5.
        const float band = std::clamp(0.5f + inner, 0.f, 1.f);
        c = Mix(c, { c.r * 0.66f, c.g * 0.66f, c.b * 0.66f, c.a }, band);
    }
    if (outlineWidth > 0) {
        // The outline lies inside the edge: at width 6 it starts at d = -6.5 and is full from d =
        // -5.5 outwards.
        const float edge = std::clamp(d + outlineWidth + 0.5f, 0.f, 1.f);
        c = Mix(c, outline, edge * outline.a);
        // Keeps the outline's own opacity over a translucent fill.
        c.a = std::max(c.a, edge * outline.a);
    }
    // Applied last, so the rim fades fill and outline alike.
    c.a *= coverage;
    return c;
}

void RoundedBox::Paint(uint8_t* rgba) const
{
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    auto put = [](uint8_t* p, wp::Color c) {
        p[0] = Byte(c.r);
        p[1] = Byte(c.g);
        p[2] = Byte(c.b);
        p[3] = Byte(c.a);
    };
    for (int y = 0; y < height; ++y) {
        uint8_t* row = rgba + static_cast<size_t>(y) * width * 4;
        // Along a row, every pixel whose x offset is at most the row's y offsets (that of the
        // shade's band too) has the same distance to the edge, hence the same colour: those are
        // copied, and only the ends of the row are worked out pixel by pixel. Boxes are repainted
        // whenever they come back on screen, so this keeps that quick.
        const float py = y + 0.5f;
        float limit = std::min(OffsetY(py, w, h, radius), 0.f);
        if (shade > 0)
            limit = std::min(limit, OffsetY(py + shade, w, h, radius));
        uint32_t same = 0;
        bool haveSame = false;
        for (int x = 0; x < width; ++x) {
            const float px = x + 0.5f;
            uint8_t* p = row + static_cast<size_t>(x) * 4;
            if (OffsetX(px, w, h, radius) <= limit) {
                if (!haveSame) {
                    put(p, PixelAt(px, py));
                    std::memcpy(&same, p, 4);
                    haveSame = true;
                } else {
                    std::memcpy(p, &same, 4);
                }
            } else {
                put(p, PixelAt(px, py));
            }
        }
    }
}

std::shared_ptr<wp::GeneratedTexture> RoundedBox::Render() const
{
    return std::make_shared<wp::GeneratedTexture>(width, height, [box = *this](uint8_t* rgba, int, int) { box.Paint(rgba); });
}

std::shared_ptr<wp::GeneratedTexture> RoundedBox::Pill(int w, int h, unsigned top, unsigned bottom)
{
    return Texture(w, h, h / 2.f, top, bottom, 0xffffff, 6, 10);
}

std::shared_ptr<wp::GeneratedTexture> RoundedBox::Texture(int w, int h, float radius, unsigned top, unsigned bottom,
    unsigned outline, float outlineWidth, float shade, float alpha)
{
    RoundedBox box;
    box.width = w;
    box.height = h;
    box.radius = radius;
    box.top = wp::Color::FromRgb(top, alpha);
    box.bottom = wp::Color::FromRgb(bottom, alpha);
    if (outlineWidth > 0)
        box.outline = wp::Color::FromRgb(outline);
    box.outlineWidth = outlineWidth;
    box.shade = shade;
    return box.Render();
}
