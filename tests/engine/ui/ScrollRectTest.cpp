#include "engine/core/Runtime.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/support/UiBuild.h"

#include <gtest/gtest.h>

using namespace wp;
using namespace wp::test;

namespace {

// A 1000-high viewport over a column of rows of 100, hanging from the top.
class ScrollRectTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the runtime has to stay above the canvas,
    // viewport and router that are built from it.
    Runtime rt;
    Object* canvas { MakeCanvas(rt) };
    Object* viewport { MakeRect(rt, canvas, "Viewport", { 0, 200, 1080, 1000 }) };
    Object* content { nullptr };
    ScrollRect* scroll { nullptr };
    InputRouter& router { UiSystem::Install(rt).Input() };

    void SetUp() override
    {
        viewport->AddComponent<Image>();
        viewport->AddComponent<RectMask>();
        scroll = viewport->AddComponent<ScrollRect>();
        content = rt.CreateObject("Content", viewport);
        Transform& t = content->GetTransform();
        // The content spans the viewport's width and hangs from its top edge by a top pivot. With
        // that, anchoredPosition.y is 0 at the top and equals the height scrolled out of view,
        // which the expected numbers in the tests rely on.
        t.anchorMin = { 0, 1 };
        t.anchorMax = { 1, 1 };
        t.pivot = { 0.5f, 1 };
        t.sizeDelta = { 0, 0 };
        auto* column = content->AddComponent<VerticalLayoutGroup>();
        column->SetChildControlSize(true, true);
        column->SetChildForceExpand(true, false);
        content->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
        scroll->SetContent(content);
    }
    void AddRows(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.CreateObject("Row", content)->AddComponent<LayoutElement>()->SetPreferredHeight(100);
    }
    void Frame() { rt.Step(1.0 / 60); }
    float ContentY() const { return content->GetTransform().anchoredPosition.y; }
};

} // namespace

TEST_F(ScrollRectTest, NormalisedPositionIsOneAtTheTopAndZeroAtTheBottomEvenBeforeTheLayoutPass)
{
    AddRows(30); // 3000 high: 2000 hidden
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(ContentY(), 2000, 1e-3);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-5);
    // The position counts from the bottom, so 0.25 leaves three quarters of the range scrolled: (1
    // - 0.25) * 2000 = 1500.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(ContentY(), 1500, 1e-3);
    Frame();
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.25f, 1e-5);
}

TEST_F(ScrollRectTest, ShortContentRestsAtTheTopAndCannotBeDraggedAway)
{
    AddRows(3);
    Frame();
    router.TouchDown(0, { 540, 500 });
    Frame();
    // The finger travels from y 500 up to 100, but 300 of rows in a 1000 viewport leave no range
    // to scroll.
    for (int i = 1; i <= 10; ++i) {
        router.TouchMove(0, { 540, 500.f - 40 * i });
        Frame();
    }
    router.TouchUp(0, { 540, 100 });
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_NEAR(ContentY(), 0, 1e-3);
}

TEST_F(ScrollRectTest, DragsAreClampedAndAFlickCoastsToAStopWithinTheContent)
{
    AddRows(30);
    Frame();
    int changes = 0;
    auto keep91 = scroll->onValueChanged.AddListener([&](Vec2) { ++changes; });
    // Dragging down at the top: clamped, nothing moves.
    router.TouchDown(0, { 540, 500 });
    Frame();
    router.TouchMove(0, { 540, 900 });
    Frame();
    router.TouchUp(0, { 540, 900 });
    Frame();
    EXPECT_NEAR(ContentY(), 0, 1e-3);

    // A quick flick upwards keeps the content moving after the finger lifts, slowing down.
    router.TouchDown(0, { 540, 1000 });
    Frame();
    for (int i = 1; i <= 4; ++i) {
        router.TouchMove(0, { 540, 1000.f - 100 * i });
        Frame();
    }
    float atRelease = ContentY();
    router.TouchUp(0, { 540, 600 });
    Frame();
    float afterOne = ContentY();
    Frame();
    float afterTwo = ContentY();
    EXPECT_GT(afterOne, atRelease);
    EXPECT_GT(afterTwo, afterOne);
    // The second frame's step must be shorter than the first one's, which is what shows the
    // coasting slows down.
    EXPECT_LT(afterTwo - afterOne, afterOne - atRelease);
    for (int i = 0; i < 600; ++i)
        Frame();
    EXPECT_FLOAT_EQ(scroll->Velocity().y, 0);
    EXPECT_LE(ContentY(), 2000 + 1e-3);
    EXPECT_GT(changes, 0);
}

TEST_F(ScrollRectTest, TheWheelScrollsWithinBounds)
{
    AddRows(30);
    Frame();
    router.Wheel({ 540, 700 }, -300); // wheel down: content up
    Frame();
    EXPECT_NEAR(ContentY(), 300, 1e-3);
    // Going back 1000 from 300 would end at -700, so the result is held at 0.
    router.Wheel({ 540, 700 }, 1000);
    Frame();
    EXPECT_NEAR(ContentY(), 0, 1e-3);
}

// Drawing a list costs what it shows: the draw list holds the viewport and the rows that reach
// into it (a partly shown row included, with what is inside it), whatever the length; the rows
// out of sight are still laid out.
TEST_F(ScrollRectTest, OnlyTheRowsInTheViewportAreDrawnAndAllAreLaidOut)
{
    for (int i = 0; i < 300; ++i) {
        Object* row = rt.CreateObject("Row", content);
        row->AddComponent<LayoutElement>()->SetPreferredHeight(100);
        row->AddComponent<Image>();
        MakeRect(rt, row, "Icon", { 10, 10, 80, 80 })->AddComponent<Image>();
    }
    Frame();
    scroll->SetVerticalNormalizedPosition(0.5f); // 14,500 of 29,000 hidden above: rows 145 to 155
    Frame();
    const UiDrawList list = UiSystem::Install(rt).BuildDrawList();
    ASSERT_EQ(list.canvases.size(), 1u);
    const auto& items = list.canvases[0].items;
    ASSERT_EQ(items.size(), 1u + 2 * 10) << "the viewport and ten rows of two graphics";
    EXPECT_EQ(items[0].object, viewport);
    const auto& rows = content->Children();
    EXPECT_EQ(items[1].object, rows[145].get());
    EXPECT_EQ(items[2].object->Parent(), rows[145].get());
    EXPECT_EQ(items.back().object->Parent(), rows[154].get());
    // Half a row further, eleven rows reach into the viewport.
    scroll->SetVerticalNormalizedPosition(0.5f - 50.f / 28000.f);
    Frame();
    EXPECT_EQ(UiSystem::Install(rt).BuildDrawList().canvases[0].items.size(), 1u + 2 * 11);
    // Rows out of sight keep their places.
    const float top = RectTransformUtility::Geometry(*rows[0]).rect.y;
    EXPECT_NEAR(RectTransformUtility::Geometry(*rows[299]).rect.y - top, 29900, 0.5f);
}
