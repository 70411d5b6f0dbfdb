/*
 * Checks the fill geometry, aspect fitting and native size of Image. The fill function returns a
 * flat list of points, three to a triangle, in a unit square with v up; the tests judge it by
 * total area and by which points it covers, so the way a shape is cut into triangles does not
 * matter. The native-size test follows one image through a sprite nobody knows, a registered size
 * provider and a texture, each step relying on the state left by the one before.
 */
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/PixelTexture.h"
#include "engine/ui/SpriteSizeProvider.h"
#include "tests/support/UiBuild.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace wp;
using namespace wp::test;

namespace {

// Half the absolute cross product per triangle, so winding does not matter, but an overlap would
// count twice. The corner triangle (0,0), (1,0), (1,1) gives 0.5, and the full square 1.
float Area(const std::vector<Vec2>& tris)
{
    float a = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 p = tris[i], q = tris[i + 1], r = tris[i + 2];
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
    }
    return a;
}

// A point is inside when it lies on the same side of all three edges, whichever way the triangle
// winds. A zero counts for neither side, so points on an edge are covered.
bool Covers(const std::vector<Vec2>& tris, Vec2 pt)
{
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 a = tris[i], b = tris[i + 1], c = tris[i + 2];
        auto side = [](Vec2 p, Vec2 q, Vec2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
        float d1 = side(a, b, pt), d2 = side(b, c, pt), d3 = side(c, a, pt);
        bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos))
            return true;
    }
    return false;
}

} // namespace

TEST(ImageFill, TheFilledAreaFollowsTheFillAmount)
{
    // Linear fills grow in area; radial ones in angle, so their area matches the amount where
    // the sweep reaches a corner or an edge's middle.
    struct Case {
        FillMethod method;
        std::vector<float> amounts;
    } cases[] = {
        { FillMethod::Horizontal, { 0, 0.1f, 0.37f, 0.5f, 1 } },
        { FillMethod::Vertical, { 0, 0.1f, 0.37f, 0.5f, 1 } },
        { FillMethod::Radial90, { 0, 0.5f, 1 } },
        { FillMethod::Radial180, { 0, 0.5f, 1 } },
        { FillMethod::Radial360, { 0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 1 } },
    };
    for (auto& c : cases)
        for (int origin = 0; origin < 4; ++origin)
            for (bool cw : { true, false })
                for (float amount : c.amounts)
                    EXPECT_NEAR(Area(Image::FillTriangles(c.method, origin, amount, cw)), amount, 1e-4)
                        << static_cast<int>(c.method) << " origin " << origin << " cw " << cw << " amount " << amount;
    // Beyond the ends the amount is clamped.
    EXPECT_NEAR(Area(Image::FillTriangles(FillMethod::Radial360, 0, 2, true)), 1, 1e-4);
    EXPECT_TRUE(Image::FillTriangles(FillMethod::Vertical, 0, -1, true).empty());
}

TEST(ImageFill, RadialFillsSweepFromTheirOriginInTheirDirection)
{
    // A quarter of a clockwise fill from the bottom covers the lower-left quadrant (v is up).
    auto tris = Image::FillTriangles(FillMethod::Radial360, static_cast<int>(Origin360::Bottom), 0.25f, true);
    EXPECT_TRUE(Covers(tris, { 0.25f, 0.25f }));
    EXPECT_FALSE(Covers(tris, { 0.75f, 0.25f }));
    EXPECT_FALSE(Covers(tris, { 0.25f, 0.75f }));
    // Turned the other way, the same quarter lands in the lower right.
    tris = Image::FillTriangles(FillMethod::Radial360, static_cast<int>(Origin360::Bottom), 0.25f, false);
    EXPECT_TRUE(Covers(tris, { 0.75f, 0.25f }));
    EXPECT_FALSE(Covers(tris, { 0.25f, 0.25f }));
    tris = Image::FillTriangles(FillMethod::Horizontal, static_cast<int>(OriginHorizontal::Right), 0.3f, true);
    // From the right, 0.3 reaches back to u = 0.7.
    EXPECT_TRUE(Covers(tris, { 0.9f, 0.5f }));
    EXPECT_FALSE(Covers(tris, { 0.5f, 0.5f }));
}

TEST(ImageFill, FitAspectCentresTheLargestRectangleOfThatShape)
{
    Rect wide = Image::FitAspect({ 0, 0, 400, 100 }, 2);
    // The height of 100 limits the width to 200, which leaves 100 on either side.
    EXPECT_FLOAT_EQ(wide.x, 100);
    EXPECT_FLOAT_EQ(wide.w, 200);
    Rect tall = Image::FitAspect({ 0, 0, 100, 400 }, 0.5f);
    EXPECT_FLOAT_EQ(tall.y, 100);
    EXPECT_FLOAT_EQ(tall.h, 200);
}

TEST(ImageNativeSize, SetNativeSizeAsksTheRegisteredProviderOrTheTexture)
{
    Runtime rt;
    Object* canvas = MakeCanvas(rt);
    Image* image = MakeImage(rt, canvas, "Icon", { 0, 0, 10, 10 });
    // Pulls the anchors apart, so that the check further down can see SetNativeSize bring them
    // together.
    image->GetTransform().anchorMax = { 1, 1 };
    image->SetSprite("icon_call");
    image->SetNativeSize(); // nobody knows the sprite: unchanged
    EXPECT_EQ(image->GetTransform().sizeDelta, (Vec2 { 10, 10 }));

    struct Sizes : SpriteSizeProvider {
        Vec2 SpriteSize(const std::string& name) override { return name == "icon_call" ? Vec2 { 128, 64 } : Vec2 {}; }
    };
    rt.GetServices().Provide<SpriteSizeProvider>(std::make_shared<Sizes>());
    image->SetNativeSize();
    EXPECT_EQ(image->GetTransform().sizeDelta, (Vec2 { 128, 64 }));
    EXPECT_EQ(image->GetTransform().anchorMax, image->GetTransform().anchorMin);
    EXPECT_FLOAT_EQ(image->PreferredWidth(), 128);

    // The sprite name and its provider are still set; the texture's size wins over them.
    image->SetTexture(std::make_shared<PixelTexture>(32, 16));
    image->SetNativeSize();
    EXPECT_EQ(image->GetTransform().sizeDelta, (Vec2 { 32, 16 }));
    image->SetType(ImageType::Sliced);
    // A sliced image asks for no width of its own, although the texture is still there.
    EXPECT_FLOAT_EQ(image->PreferredWidth(), 0);
}
