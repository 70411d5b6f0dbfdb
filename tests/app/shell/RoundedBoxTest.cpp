/*
 * Checks a box computed point by point against the texture painted from it. PixelAt gives the
 * colour at a point, with y running down from the top edge, and Render paints a texture of the
 * box's size. Pixel (x, y) has its centre at (x + 0.5, y + 0.5), so comparisons with the texture
 * sample there.
 */
#include "app/shell/RoundedBox.h"
#include "engine/ui/GeneratedTexture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The radius is half the height, so both ends are full half circles. Neither gradient colour
// contains green, so green in a sample comes from the white outline.
RoundedBox Pill()
{
    RoundedBox box;
    box.width = 200;
    box.height = 60;
    box.radius = 30;
    box.top = wp::Color::FromBytes(255, 0, 0);
    box.bottom = wp::Color::FromBytes(0, 0, 255);
    box.outline = wp::Color::FromBytes(255, 255, 255);
    box.outlineWidth = 4;
    return box;
}

} // namespace

TEST(RoundedBox, CornersAreCutAndTheInsideIsOpaque)
{
    RoundedBox box = Pill();
    // The square corner lies outside the rounded end.
    EXPECT_EQ(box.PixelAt(0.5f, 0.5f).a, 0);
    EXPECT_EQ(box.PixelAt(199.5f, 59.5f).a, 0);
    // Middle of the straight top edge, just inside: outline.
    wp::Color edge = box.PixelAt(100, 1.5f);
    EXPECT_FLOAT_EQ(edge.a, 1);
    EXPECT_NEAR(edge.g, 1, 1e-3);
    // The centre: the gradient half way, fully opaque.
    wp::Color centre = box.PixelAt(100, 29.5f);
    EXPECT_FLOAT_EQ(centre.a, 1);
    // 29.5 of 60 is about 0.49 of the way down, not exactly half, hence the tolerance.
    EXPECT_NEAR(centre.r, 0.5f, 0.02f);
    EXPECT_NEAR(centre.b, 0.5f, 0.02f);
    EXPECT_NEAR(centre.g, 0, 1e-3);
}

TEST(RoundedBox, EdgesAreAntialiased)
{
    RoundedBox box = Pill();
    box.outlineWidth = 0;
    // On the arc of the left end at 45°: partly covered.
    const float c = 30 - 30 / 1.41421356f;
    // c is about 8.79, which puts the point exactly 30 from the end circle's centre at (30, 30).
    // The edge runs through it, so the alpha lies well between 0 and 1.
    float a = box.PixelAt(c, c).a;
    EXPECT_GT(a, 0.2f);
    EXPECT_LT(a, 0.8f);
}

TEST(RoundedBox, RenderedPixelsMatchTheShape)
{
    RoundedBox box = Pill();
    box.shade = 8;
    auto texture = box.Render();
    ASSERT_EQ(texture->Width(), 200);
    ASSERT_EQ(texture->Height(), 60);
    const uint8_t* p = texture->Pixels();
    ASSERT_NE(p, nullptr);
    for (auto [x, y] : { std::pair { 0, 0 }, { 100, 30 }, { 100, 55 }, { 3, 30 } }) {
        wp::Color c = box.PixelAt(x + 0.5f, y + 0.5f);
        // Rows are 200 pixels of four bytes, without padding: pixel (100, 55) starts at byte (55 *
        // 200 + 100) * 4 = 44400.
        const uint8_t* px = p + (y * 200 + x) * 4;
        EXPECT_NEAR(px[0], c.r * 255, 1) << x << "," << y;
        EXPECT_NEAR(px[3], c.a * 255, 1) << x << "," << y;
    }
    // The shade darkens the lower band and leaves the fill above it alone.
    RoundedBox flat = box;
    flat.shade = 0;
    // The sample at 54.5 lies in the shade but above the 4 unit outline, which begins at 56 and
    // would hide the fill.
    EXPECT_NEAR(box.PixelAt(100, 54.5f).b, flat.PixelAt(100, 54.5f).b * 0.66f, 0.01f);
    EXPECT_FLOAT_EQ(box.PixelAt(100, 44.5f).b, flat.PixelAt(100, 44.5f).b);
}

TEST(RoundedBox, EveryPaintedPixelIsTheShapeAtItsCentreAndRepaintsTheSame)
{
    struct Case {
        const char* name;
        int w, h;
        float radius, outlineWidth, shade;
    };
    const Case cases[] = {
        { "pill with outline", 200, 60, 30, 4, 0 },
        { "card with outline and shade", 150, 90, 24, 5, 8 },
        { "full-width gradient", 120, 40, 0, 0, 0 },
        { "square corners and a shade", 64, 64, 0, 0, 6 },
        { "radius larger than the box", 50, 30, 80, 3, 4 },
        { "one pixel high", 40, 1, 10, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoundedBox box = Pill();
        box.width = c.w;
        box.height = c.h;
        box.radius = c.radius;
        box.outlineWidth = c.outlineWidth;
        box.shade = c.shade;
        auto texture = box.Render();
        const uint8_t* p = texture->Pixels();
        ASSERT_NE(p, nullptr);
        // Copied, because p must not be used once ReleasePixels() has let the texture's buffer go.
        const std::vector<uint8_t> first(p, p + static_cast<size_t>(c.w) * c.h * 4);
        // Mismatches are counted and reported once per case; a 200 by 60 box has 48000 channel
        // values to compare.
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const wp::Color e = box.PixelAt(x + 0.5f, y + 0.5f);
                const uint8_t* px = &first[(static_cast<size_t>(y) * c.w + x) * 4];
                const float want[4] = { e.r, e.g, e.b, e.a };
                // The match is exact here: clamp to 0..1, scale and round to nearest, so 0.5 gives
                // 127.5 and then 128.
                for (int k = 0; k < 4; ++k)
                    if (px[k] != static_cast<uint8_t>(std::lround(std::clamp(want[k], 0.f, 1.f) * 255)))
                        ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        // Let go once uploaded, painted again on demand: the same pixels.
        texture->ReleasePixels();
        EXPECT_FALSE(texture->HoldsPixels());
        const uint8_t* again = texture->Pixels();
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), again));
    }
}
