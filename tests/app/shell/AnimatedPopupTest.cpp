/*
 * Steps a popup through its show animation in fixed time slices and reads the panel's scale and
 * the canvas group after each stage. The fixture builds a canvas, the popup and a child panel,
 * then hands the panel over before OnInit. Showing switches the group on at once while the panel
 * grows from zero, and hiding touches the group alone.
 */
#include "app/shell/AnimatedPopup.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

class PanelPopup : public AnimatedPopup { };

namespace {

using namespace wp;

class AnimatedPopupTest : public ::testing::Test {
protected:
    Runtime rt;
    PanelPopup* popup { nullptr };
    Object* panel { nullptr };
    void SetUp() override
    {
        Object* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        Object* o = rt.CreateObject("PanelPopup", canvas);
        popup = o->AddComponent<PanelPopup>();
        panel = rt.CreateObject("_panel", o);
        popup->SetPanel(panel);
        popup->OnInit(nullptr);
    }
    // Each step is 0.05 s, so the default duration of 0.35 s takes 7 frames.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(0.05);
    }
    float Scale() const { return panel->GetTransform().localScale.x; }
};

} // namespace

TEST_F(AnimatedPopupTest, ThePanelPopsInWithAnOvershootAndHidingIsImmediate)
{
    ASSERT_FLOAT_EQ(popup->MoveDuration(), 0.35f);
    popup->OnShow();
    EXPECT_TRUE(popup->IsShowing());
    EXPECT_FLOAT_EQ(popup->GetCanvasGroup()->Alpha(), 1); // the group is on from the start
    EXPECT_FLOAT_EQ(Scale(), 0);
    float peak = 0;
    // The scale is sampled after every step because the overshoot lies between the start and the
    // end: the last sample is back at 1.
    for (int i = 0; i < 7; ++i) {
        Frames(1);
        peak = std::max(peak, Scale());
    }
    EXPECT_GT(peak, 1.05f); // out-back overshoots (about 1.1) before settling
    EXPECT_FLOAT_EQ(Scale(), 1);
    popup->OnHide();
    EXPECT_FALSE(popup->IsShowing());
    EXPECT_FLOAT_EQ(popup->GetCanvasGroup()->Alpha(), 0);
    EXPECT_FLOAT_EQ(Scale(), 1); // no animation on the way out
}

TEST_F(AnimatedPopupTest, ShowingAgainRestartsThePopFromZero)
{
    popup->SetMoveDuration(1);
    popup->OnShow();
    // 10 frames are 0.5 s, half of the 1 s duration set above.
    Frames(10);
    float half = Scale();
    EXPECT_GT(half, 0.5f);
    popup->OnShow();
    EXPECT_FLOAT_EQ(Scale(), 0);
    Frames(1);
    EXPECT_LT(Scale(), half); // the earlier animation no longer pulls it
    // With the frame before, this makes 1.55 s, past the end of the restarted animation.
    Frames(30);
    EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(AnimatedPopupTest, WithoutAPanelItShowsLikeAnyPopup)
{
    popup->SetPanel(nullptr);
    popup->OnShow();
    EXPECT_TRUE(popup->IsShowing());
    EXPECT_TRUE(popup->GetCanvasGroup()->BlocksRaycasts());
}
