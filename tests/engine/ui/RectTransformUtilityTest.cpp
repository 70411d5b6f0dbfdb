/*
 * Checks how anchors, pivots, offsets, scale and rotation become rectangles on the canvas, how
 * group alpha combines down a tree, and how the canvas maps to the screen. Transform fields have y
 * up, while canvas rectangles start at the top left with y down, so vertical offsets change sign
 * on the way. The tests set fields and read the result straight away; no frame is run in between.
 */
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/UiBuild.h"

#include <gtest/gtest.h>

using namespace wp;
using namespace wp::test;

namespace {

void ExpectRect(Rect expected, Rect actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-3) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-3) << what;
    EXPECT_NEAR(expected.w, actual.w, 1e-3) << what;
    EXPECT_NEAR(expected.h, actual.h, 1e-3) << what;
}

class RectTransformUtilityTest : public ::testing::Test {
protected:
    Runtime rt;
    Object* canvas { MakeCanvas(rt) };
};

} // namespace

TEST_F(RectTransformUtilityTest, AnchorsPivotsAndOffsetsGiveCanvasRectanglesWithYDown)
{
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Rect expected;
    };
    // In the second case the anchor is the canvas centre (540, 960); the offset (10, 100) moves
    // the pivot to (550, 860), and taking off half the size gives (450, 810). With stretched
    // anchors sizeDelta is added to the anchor span: 1080 - 40 = 1040 and 1920 - 100 = 1820.
    const Case cases[] = {
        { "centred box", { .5f, .5f }, { .5f, .5f }, { .5f, .5f }, { 0, 0 }, { 200, 100 }, { 440, 910, 200, 100 } },
        { "anchored y is up", { .5f, .5f }, { .5f, .5f }, { .5f, .5f }, { 10, 100 }, { 200, 100 }, { 450, 810, 200, 100 } },
        { "top-left corner, pivot top-left", { 0, 1 }, { 0, 1 }, { 0, 1 }, { 20, -30 }, { 100, 50 }, { 20, 30, 100, 50 } },
        { "bottom-right, pivot bottom-right", { 1, 0 }, { 1, 0 }, { 1, 0 }, { -10, 10 }, { 100, 50 }, { 970, 1860, 100, 50 } },
        { "stretched with insets", { 0, 0 }, { 1, 1 }, { .5f, .5f }, { 0, 0 }, { -40, -100 }, { 20, 50, 1040, 1820 } },
        { "top bar stretched in x", { 0, 1 }, { 1, 1 }, { .5f, 1 }, { 0, 0 }, { 0, 160 }, { 0, 0, 1080, 160 } },
        { "pivot off centre moves the box", { .5f, .5f }, { .5f, .5f }, { 0, 0 }, { 0, 0 }, { 100, 100 }, { 540, 860, 100, 100 } },
    };
    for (auto& c : cases) {
        Object* o = rt.CreateObject(c.what, canvas);
        Transform& t = o->GetTransform();
        t.anchorMin = c.anchorMin;
        t.anchorMax = c.anchorMax;
        t.pivot = c.pivot;
        t.anchoredPosition = c.anchored;
        t.sizeDelta = c.sizeDelta;
        ExpectRect(c.expected, RectTransformUtility::CanvasRect(*o), c.what);
    }
}

TEST_F(RectTransformUtilityTest, ChildrenFollowTheirParentsRectangleScaleAndRotation)
{
    Object* panel = MakeRect(rt, canvas, "Panel", { 100, 200, 400, 300 });
    Object* child = rt.CreateObject("Child", panel);
    child->GetTransform().anchorMin = { 0, 0 };
    child->GetTransform().anchorMax = { 1, 0.5f }; // lower half of the panel
    // Zero means no difference from the anchor span, so the child covers exactly that half: y =
    // 200 + 150, height 150.
    child->GetTransform().sizeDelta = {};
    ExpectRect({ 100, 350, 400, 150 }, RectTransformUtility::CanvasRect(*child), "lower half");

    // Scaling the panel about its top-left pivot shrinks everything under it towards that corner.
    panel->GetTransform().localScale = { 0.5f, 0.5f, 1 };
    ExpectRect({ 100, 200, 200, 150 }, RectTransformUtility::CanvasRect(*panel), "scaled panel");
    // The child began 150 below the panel's top; halved, that is 75, so y = 275.
    ExpectRect({ 100, 275, 200, 75 }, RectTransformUtility::CanvasRect(*child), "child of scaled panel");
    EXPECT_FLOAT_EQ(RectTransformUtility::RectSize(*child).x, 400); // its own rectangle is unscaled

    // A quarter turn about the centre swaps width and height of the bounds and keeps the centre.
    panel->GetTransform().localScale = { 1, 1, 1 };
    Object* square = MakeRect(rt, canvas, "Bar", { 0, 0, 200, 100 });
    // Rotation turns about the pivot, so it has to sit in the middle for the centre to stay put.
    // The anchors are in the canvas's top-left corner, which makes (540, -960) the canvas centre.
    square->GetTransform().pivot = { 0.5f, 0.5f };
    square->GetTransform().anchoredPosition = { 540, -960 };
    square->GetTransform().localEulerAngles.z = 90;
    UiGeometry g = RectTransformUtility::Geometry(*square);
    ExpectRect({ 490, 860, 100, 200 }, g.rect, "rotated");
    // Counter-clockwise on screen: the top-left corner of the bar ends at the bottom left.
    EXPECT_NEAR(g.corners[0].x, 490, 1e-3);
    // From the centre the corner was 100 left and 50 up; a quarter turn makes that 50 left and 100
    // down, so (490, 1060).
    EXPECT_NEAR(g.corners[0].y, 1060, 1e-3);
    EXPECT_TRUE(g.Contains({ 540, 1040 }));
    EXPECT_FALSE(g.Contains({ 620, 960 })); // inside the unrotated bar, outside the turned one
}

TEST_F(RectTransformUtilityTest, LocalPositionRoundTripsThroughTheAnchoredPosition)
{
    Object* panel = MakeRect(rt, canvas, "Panel", { 0, 0, 400, 400 });
    Object* o = MakeRect(rt, panel, "Item", { 50, 60, 10, 10 });
    Vec2 local = RectTransformUtility::LocalPosition(*o);
    // Pivot (top-left) at (50, -60) from the panel's top-left; the panel's pivot is its top-left.
    EXPECT_NEAR(local.x, 50, 1e-4);
    EXPECT_NEAR(local.y, -60, 1e-4);
    // The y of -160 comes out as 160, because the panel starts at the canvas's own corner.
    RectTransformUtility::SetLocalPosition(*o, { 150, -160 });
    ExpectRect({ 150, 160, 10, 10 }, RectTransformUtility::CanvasRect(*o), "moved by local position");
}

TEST_F(RectTransformUtilityTest, SetSizeKeepsAnchorsAndPivot)
{
    Object* o = rt.CreateObject("Stretch", canvas);
    o->GetTransform().anchorMin = { 0, 0.5f };
    o->GetTransform().anchorMax = { 1, 0.5f };
    o->GetTransform().pivot = { 0.5f, 1 };
    // Axis 0 is width, 1 is height. The anchors span the full 1080, so sizeDelta has to make up
    // the difference: 500 - 1080 = -580.
    RectTransformUtility::SetSizeWithCurrentAnchors(*o, 0, 500);
    RectTransformUtility::SetSizeWithCurrentAnchors(*o, 1, 300);
    EXPECT_FLOAT_EQ(o->GetTransform().sizeDelta.x, 500 - 1080);
    // Grows downwards from the pivot at the top edge.
    ExpectRect({ 290, 960, 500, 300 }, RectTransformUtility::CanvasRect(*o), "sized");
}

TEST_F(RectTransformUtilityTest, ObjectsWithoutACanvasHaveNoRectangle)
{
    Object* loose = rt.CreateObject("Loose");
    EXPECT_FALSE(RectTransformUtility::Geometry(*loose).onCanvas);
    EXPECT_EQ(RectTransformUtility::CanvasOf(*loose), nullptr);
    // A disabled canvas is no canvas.
    canvas->GetComponent<Canvas>()->SetEnabled(false);
    // The canvas object is still there as the parent; it is the enabled component that counts.
    EXPECT_FALSE(RectTransformUtility::Geometry(*MakeRect(rt, canvas, "x", { 0, 0, 1, 1 })).onCanvas);
}

TEST_F(RectTransformUtilityTest, GroupAlphaMultipliesDownTheTreeAndStopsAtIgnoreParentGroups)
{
    canvas->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Object* panel = MakeRect(rt, canvas, "Panel", { 0, 0, 100, 100 });
    panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Image* image = MakeImage(rt, panel, "Image", { 0, 0, 10, 10 });
    image->SetAlpha(0.5f);
    // Group alpha is 0.5 × 0.5 and leaves out the image's own; the effective value includes it,
    // for 0.125.
    EXPECT_FLOAT_EQ(RectTransformUtility::GroupAlpha(*image->GetObject()), 0.25f);
    EXPECT_FLOAT_EQ(RectTransformUtility::EffectiveAlpha(*image->GetObject()), 0.125f);
    // The canvas's 0.5 drops out: 0.5 from the panel times 0.5 from the image.
    panel->GetComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(RectTransformUtility::EffectiveAlpha(*image->GetObject()), 0.25f);
    // The same number by another path: the disabled group no longer counts and no longer shuts out
    // its parent, so the canvas's 0.5 is back.
    panel->GetComponent<CanvasGroup>()->SetEnabled(false);
    EXPECT_FLOAT_EQ(RectTransformUtility::EffectiveAlpha(*image->GetObject()), 0.25f);
}

TEST(UiSystemScaling, TheReferenceCanvasFitsTheScreenCentredWithOneScale)
{
    Runtime rt;
    UiSystem& ui = UiSystem::Install(rt);
    // The smaller of width / 1080 and height / 1920 is the scale. At 1000 × 960 that is 0.5, so
    // the canvas is 540 wide and the bars take (1000 - 540) / 2 = 230 each; at 540 × 1200 it is
    // 960 tall, leaving 120 above.
    struct Case {
        int w, h;
        float scale;
        Vec2 topLeft; // where canvas (0, 0) lands
    } cases[] = {
        { 540, 960, 0.5f, { 0, 0 } },
        { 1080, 1920, 1, { 0, 0 } },
        { 1000, 960, 0.5f, { 230, 0 } },  // wider window: bars left and right
        { 540, 1200, 0.5f, { 0, 120 } },  // taller window: bars above and below
    };
    for (auto& c : cases) {
        ui.SetScreenSize(c.w, c.h);
        EXPECT_FLOAT_EQ(ui.ScaleFactor(), c.scale) << c.w << "x" << c.h;
        Vec2 tl = ui.CanvasToScreen(Vec2 { 0, 0 });
        EXPECT_FLOAT_EQ(tl.x, c.topLeft.x);
        EXPECT_FLOAT_EQ(tl.y, c.topLeft.y);
        // Going there and back has to cancel the bars as well as the scale.
        Vec2 back = ui.ScreenToCanvas(ui.CanvasToScreen(Vec2 { 300, 700 }));
        EXPECT_NEAR(back.x, 300, 1e-3);
        EXPECT_NEAR(back.y, 700, 1e-3);
    }
}
