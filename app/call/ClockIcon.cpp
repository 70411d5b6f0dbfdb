/*
 * Draws a clock face pixel by pixel from distances: Cover turns a pixel's distance from a shape's
 * edge into a coverage between 0 and 1, and Blend lays that much colour over what the pixel
 * already holds. The disc goes first and the white parts after it, so the order of the Blend calls
 * decides what is on top.
 */
#include "app/call/ClockIcon.h"

#include "engine/ui/GeneratedTexture.h"

#include <algorithm>
#include <cmath>

namespace {

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    // Projects p on the line and clamps to the segment's ends, which gives the hands round caps.
    // The ends a and b must differ, or this divides zero by zero.
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Coverage of a shape whose edge lies at distance d (negative inside), one pixel of smoothing.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Colours are divided by the combined alpha, so soft edges keep their full colour. Over an empty
// pixel, a = 0.5 stores r, g and b unchanged with alpha 128.
void Blend(uint8_t* px, float r, float g, float b, float a)
{
    const float under = px[3] / 255.0f;
    const float out = a + under * (1 - a);
    if (out <= 0)
        return;
    auto mix = [&](int i, float c) { px[i] = static_cast<uint8_t>(std::lround((c * a + px[i] / 255.0f * under * (1 - a)) / out * 255)); };
    mix(0, r);
    mix(1, g);
    mix(2, b);
    px[3] = static_cast<uint8_t>(std::lround(out * 255));
}

} // namespace

std::shared_ptr<wp::GeneratedTexture> ClockIcon::Texture(int size, unsigned top, unsigned bottom)
{
    return std::make_shared<wp::GeneratedTexture>(size, size, [top, bottom](uint8_t* rgba, int w, int h) {
        const float c = w / 2.0f;
        const float radius = c - 1;
        const float rim = w * 0.06f;
        const float hand = w * 0.045f;
        auto channel = [](unsigned rgb, int shift) { return ((rgb >> shift) & 0xff) / 255.0f; };
        for (int y = 0; y < h; ++y) {
            // Runs from 0 on the first row to 1 on the last; max avoids a division by zero for a
            // single row.
            const float t = static_cast<float>(y) / std::max(1, h - 1);
            const float r = channel(top, 16) * (1 - t) + channel(bottom, 16) * t;
            const float g = channel(top, 8) * (1 - t) + channel(bottom, 8) * t;
            const float b = channel(top, 0) * (1 - t) + channel(bottom, 0) * t;
            for (int x = 0; x < w; ++x) {
                uint8_t* px = rgba + (static_cast<size_t>(y) * w + x) * 4;
                px[0] = px[1] = px[2] = px[3] = 0;
                const float fx = x + 0.5f, fy = y + 0.5f;
                const float d = std::hypot(fx - c, fy - c);
                // Disc, then the white rim, the hands (ten past ten) and the centre dot over it.
                Blend(px, r, g, b, Cover(d - radius));
                // At w = 100 the radius is 49 and the rim 6 wide, so the ring spans 40 to 46 and
                // leaves 3 pixels of disc outside it.
                Blend(px, 1, 1, 1, Cover(std::abs(d - (radius - rim)) - rim / 2) * Cover(d - radius));
                const float minute = SegmentDistance(fx, fy, c, c, c + w * 0.10f, c - w * 0.30f);
                const float hourHand = SegmentDistance(fx, fy, c, c, c - w * 0.20f, c - w * 0.10f);
                // The nearer hand counts, so the place where both overlap is blended once. The
                // value hand is half a hand's thickness.
                Blend(px, 1, 1, 1, Cover(std::min(minute, hourHand) - hand));
                Blend(px, 1, 1, 1, Cover(d - w * 0.07f));
            }
        }
    });
}
