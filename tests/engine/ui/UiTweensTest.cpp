/*
 * Checks the tween helpers for UI objects: where values stand partway, where they end, and what
 * happens when a tween is killed or its target destroyed. A test starts tweens, advances the
 * runtime in steps of a tenth of a second and reads the property back. Linear easing is set
 * wherever a value is checked midway, so that the expected number is a plain fraction of the
 * duration.
 */
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "tests/support/UiBuild.h"

#include <gtest/gtest.h>

using namespace wp;
using namespace wp::test;

namespace {

class UiTweensTest : public ::testing::Test {
protected:
    Runtime rt;
    Object* canvas { MakeCanvas(rt) };
    void Frames(int n)
    {
        // Each step is 0.1 s, so ten frames make one second of tween time.
        for (int i = 0; i < n; ++i)
            rt.Step(0.1);
    }
};

} // namespace

TEST_F(UiTweensTest, FadesAndFillsReachTheirEndsLinearlyWhenAskedAndClampTheFill)
{
    Image* image = MakeImage(rt, canvas, "Bar", { 0, 0, 100, 10 });
    image->SetType(ImageType::Filled);
    image->SetFillAmount(0);
    // The target 3 is limited to 1 before the tween runs, not at each write. Halfway the fill is
    // therefore 0.5, where a run towards 3 would already have reached 1.5 and shown a full bar.
    DOFillAmount(image, 3, 1).SetEase(Ease::Linear);
    auto* text = MakeRect(rt, canvas, "Label", { 0, 0, 10, 10 })->AddComponent<Text>();
    DOFade(text, 0, 1).SetEase(Ease::Linear);
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->SetAlpha(0);
    // This fade lasts 0.5 s and is finished after the five frames, so its easing does not matter
    // to the check.
    DOFade(group, 1, 0.5f);
    Frames(5); // the first update reads the start values and advances like the others
    EXPECT_NEAR(image->FillAmount(), 0.5f, 1e-4);
    EXPECT_NEAR(text->GetColor().a, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    Frames(10);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1);
    EXPECT_FLOAT_EQ(text->GetColor().a, 0);
}

TEST_F(UiTweensTest, AxisTweensWriteOnlyTheirAxis)
{
    Object* o = MakeRect(rt, canvas, "Card", { 0, 0, 100, 100 });
    o->GetTransform().anchoredPosition = { 0, 0 };
    DOAnchorPosX(o, 100, 1).SetEase(Ease::Linear);
    Frames(5);
    o->GetTransform().anchoredPosition.y = 42; // someone else moves y meanwhile
    Frames(1);
    // Six of ten frames have passed, so x is 60. A tween that wrote back the whole position would
    // have undone the 42 set on y.
    EXPECT_NEAR(o->GetTransform().anchoredPosition.x, 60, 1e-3);
    EXPECT_FLOAT_EQ(o->GetTransform().anchoredPosition.y, 42);
}

TEST_F(UiTweensTest, LocalMovesOnACanvasMoveThePivotInTheParent)
{
    Object* panel = MakeRect(rt, canvas, "Panel", { 0, 0, 1080, 1920 });
    Object* o = MakeRect(rt, panel, "Toast", { 0, 0, 100, 100 });
    // With anchors and pivot at the panel's centre, an anchored position of zero puts the toast's
    // middle there, and the anchored y becomes the distance above the centre.
    o->GetTransform().anchorMin = o->GetTransform().anchorMax = { 0.5f, 0.5f };
    o->GetTransform().pivot = { 0.5f, 0.5f };
    o->GetTransform().anchoredPosition = {};
    // The panel's pivot is its top-left corner: local (540, -960) is the panel's centre.
    DOLocalMove(o, { 540, -960 + 300, 0 }, 0.5f);
    Frames(10);
    EXPECT_NEAR(o->GetTransform().anchoredPosition.y, 300, 1e-3);
    Rect r = RectTransformUtility::CanvasRect(*o);
    // Canvas rectangles measure y downwards, so 300 above the centre of a 1920 high panel is 960 -
    // 300 = 660.
    EXPECT_NEAR(r.y + r.h / 2, 960 - 300, 1e-3);
}

TEST_F(UiTweensTest, ColourTweensStartFromTheColourAtTheirFirstUpdate)
{
    Image* image = MakeImage(rt, canvas, "Dot", { 0, 0, 10, 10 });
    image->SetColor({ 0, 0, 0, 1 });
    DOColor(image, { 1, 1, 1, 0 }, 1).SetEase(Ease::Linear).SetDelay(0.2f);
    Frames(1);
    image->SetColor({ 0.5f, 0, 0, 1 }); // changed before the delay ends: that is the start
    Frames(6);
    // Seven frames less the 0.2 s delay leave half of the tween. Red runs from the 0.5 set during
    // the delay to 1, giving 0.75, while green goes from 0 to 0.5 and alpha from 1 to 0.5.
    EXPECT_NEAR(image->GetColor().r, 0.75f, 1e-3);
    EXPECT_NEAR(image->GetColor().g, 0.5f, 1e-3);
    EXPECT_NEAR(image->GetColor().a, 0.5f, 1e-3);
}

TEST_F(UiTweensTest, PunchReturnsToTheStartAndTweensDieWithTheirTarget)
{
    Object* o = MakeRect(rt, canvas, "Heart", { 0, 0, 10, 10 });
    bool done = false;
    DOPunchScale(o, { 0.2f, 0.2f, 0.2f }, 0.5f).OnComplete([&] { done = true; });
    Frames(2);
    EXPECT_NE(o->GetTransform().localScale, (Vec3 { 1, 1, 1 }));
    Frames(10);
    EXPECT_TRUE(done);
    EXPECT_EQ(o->GetTransform().localScale, (Vec3 { 1, 1, 1 }));

    bool completed = false;
    Tween t = DOScale(o, 3.f, 1).OnComplete([&] { completed = true; });
    Image* image = o->AddComponent<Image>();
    Tween fade = DOFade(image, 0, 1);
    Frames(2);
    // Both tweens are still running here, one on the object itself and one on its image.
    // Destroying the object has to end both without calling the completion handler.
    rt.Destroy(o);
    Frames(20);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(completed);
    t.Kill(); // a stale handle is a no-op
}

TEST_F(UiTweensTest, KillTweensStopsOnlyThatTargetsTweens)
{
    Object* a = MakeRect(rt, canvas, "A", { 0, 0, 10, 10 });
    Object* b = MakeRect(rt, canvas, "B", { 0, 0, 10, 10 });
    DOScale(a, 2.f, 1);
    DOScale(b, 2.f, 1);
    // The kill comes before the first frame, so a keeps its scale of 1: by default a killed tween
    // does not jump to its end.
    EXPECT_EQ(KillTweens(a), 1);
    Frames(11);
    EXPECT_EQ(a->GetTransform().localScale, (Vec3 { 1, 1, 1 }));
    EXPECT_EQ(b->GetTransform().localScale, (Vec3 { 2, 2, 2 }));
    DOScale(a, 5.f, 1);
    // With Completion::Run the kill applies the end value at once, so the scale is 5 without a
    // frame in between.
    EXPECT_EQ(KillTweens(a, Completion::Run), 1);
    EXPECT_EQ(a->GetTransform().localScale, (Vec3 { 5, 5, 5 }));
}
