/*
 * Runs the intro popup frame by frame and checks its paging and its timed animations: pages slide
 * off to the left, Next comes in from the right, and Start rises on the last page and closes into
 * the home screen. IntroRun sets the remote switch before the frame on which the controller opens
 * the popup. Times in the tests are chosen just before or just after a delay or move ends, so a
 * change to the popup's timings has to be followed here.
 */
#include "app/home/IntroStep.h"
#include "engine/ui/Image.h"
#include "tests/app/shell/ShellTestRig.h"

#include "tests/support/ParamNames.h"

#include <gtest/gtest.h>

using shelltest::ShellRig;

namespace {

// Relative to the parent: a page at rest has x 0, one that has slid away has x -2000.
wp::Vec2 LocalPos(wp::Object* o) { return wp::RectTransformUtility::LocalPosition(*o); }
// In canvas space, so a button can be compared with the marker it travels to even if their parents
// differ.
wp::Vec2 CanvasCentre(wp::Object* o) { return wp::RectTransformUtility::CanvasRect(*o).Center(); }

// The intro as GameController shows it on the home scene's first frame.
struct IntroRun : ShellRig {
    IntroPopup* intro { nullptr };
    explicit IntroRun(bool lastPageOn = true)
    {
        remote->native_ad_intro_on_off = lastPageOn;
        Frames(1);
        intro = ui->GetPopup<IntroPopup>();
    }
    wp::Object* Page(int k) const { return intro->_introImageList[k]->GetObject(); }
    wp::Object* Next() const { return intro->_btnNext->GetObject(); }
    wp::Object* Start() const { return intro->_btnStart->GetObject(); }
    // Waits until Next is back in place (1 s delay + 0.5 s move), then taps it.
    void TapNext()
    {
        // 1.6 s is 96 frames, six more than the 90 that the delay and the move take. The tap goes
        // to wherever the button is, so it must have arrived.
        Seconds(1.6);
        Tap(intro->_btnNext.Get());
    }
    // Gives the index of the one active page, -1 if none is active and -2 if several are. With
    // pages 0 and 1 both on, active goes from -1 to 0 to -2, and a further active page leaves it
    // at -2.
    int ActivePage() const
    {
        int active = -1;
        for (int k = 0; k < intro->PageCount(); ++k)
            if (Page(k)->ActiveSelf())
                active = active == -1 ? k : -2;
        return active;
    }
};

} // namespace

TEST(IntroPopup, OpensOnTheFirstPageWithNextSlidingInFromTheRight)
{
    IntroRun run;
    ASSERT_NE(run.intro, nullptr);
    EXPECT_TRUE(run.intro->IsShowing());
    EXPECT_EQ(run.intro->PageCount(), 3);
    EXPECT_EQ(run.ActivePage(), 0);

    IntroStep* step = run.intro->_introStep.Get();
    EXPECT_EQ(step->_imgStep->Sprite(), "intro_step_1");
    EXPECT_EQ(step->_imgSteps[0]->GetColor(), wp::Color::FromBytes(255, 235, 4));
    EXPECT_EQ(step->_imgSteps[1]->GetColor(), wp::Color {});

    const wp::Vec2 rest = CanvasCentre(run.intro->_tfShowButton.Get());
    EXPECT_NEAR(CanvasCentre(run.Next()).x, rest.x + 2000, 0.5);
    // 57 frames, still inside the delay. The 0.6 s below add 36, so the second check comes at 1.55
    // s, just after the slide ends at 1.5 s.
    run.Seconds(0.95); // the slide waits 1 s
    EXPECT_NEAR(CanvasCentre(run.Next()).x, rest.x + 2000, 0.5);
    run.Seconds(0.6);
    EXPECT_NEAR(CanvasCentre(run.Next()).x, rest.x, 0.5);
    EXPECT_NEAR(CanvasCentre(run.Next()).y, rest.y, 0.5);
}

TEST(IntroPopup, NextSlidesThePageAwayAndPopsTheNextStep)
{
    IntroRun run;
    run.TapNext();
    EXPECT_EQ(run.intro->_currentIntro, 1);
    // Both pages are active during the slide, where ActivePage() would give -2, so each is checked
    // by itself.
    EXPECT_TRUE(run.Page(0)->ActiveSelf());
    EXPECT_TRUE(run.Page(1)->ActiveSelf());
    EXPECT_GT(LocalPos(run.Page(0)).x, -2000);
    IntroStep* step = run.intro->_introStep.Get();
    EXPECT_EQ(step->_imgStep->Sprite(), "intro_step_2");
    EXPECT_LT(step->_imgStep->GetObject()->GetTransform().localScale.x, 0.5f);
    EXPECT_EQ(step->_imgSteps[1]->GetColor(), wp::Color::FromBytes(255, 235, 4));
    EXPECT_EQ(step->_imgSteps[0]->GetColor(), wp::Color {});

    run.Seconds(1.05);
    EXPECT_FLOAT_EQ(LocalPos(run.Page(0)).x, -2000);
    EXPECT_FLOAT_EQ(step->_imgStep->GetObject()->GetTransform().localScale.x, 1);
    // Next left for the right edge and is on its way back.
    EXPECT_GT(CanvasCentre(run.Next()).x, CanvasCentre(run.intro->_tfShowButton.Get()).x);
}

struct PagingCase {
    bool lastPageOn;
    int nextPresses;
    bool closed;
    // The index expected in _currentIntro. It moves on to 2 even when the second Next closes the
    // intro.
    int page;
    std::vector<std::string> steps;
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << "LastPage" << (c.lastPageOn ? "On" : "Off") << "After" << c.nextPresses << "Next"; }

class IntroPaging : public ::testing::TestWithParam<PagingCase> { };

TEST_P(IntroPaging, TheLastPageFollowsTheRemoteSwitch)
{
    const PagingCase& c = GetParam();
    IntroRun run(c.lastPageOn);
    const int64_t since = run.rt.Events().Next();
    // Presses come about 1.6 s apart and Start waits 2 s before it rises, so a third press still
    // reaches Next.
    for (int i = 0; i < c.nextPresses; ++i)
        run.TapNext();
    EXPECT_EQ(run.intro->IsShowing(), !c.closed);
    EXPECT_EQ(run.ui->GetScreen<HomeScreen>()->IsShowing(), c.closed);
    EXPECT_EQ(run.intro->_currentIntro, c.page);
    EXPECT_EQ(run.StepEvents(since), c.steps);
    // Each press clicks, but a press on the last page adds no step event: three presses give three
    // clicks and just the steps 1 and 2.
    EXPECT_EQ(run.Clicks(since), c.nextPresses);
    if (!c.closed) {
        EXPECT_TRUE(run.Page(c.page)->ActiveSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Intro, IntroPaging,
    ::testing::Values(
        // Switched off: the second Next closes the intro instead of showing the third page.
        PagingCase { false, 2, true, 2, { "1", "2" } },
        PagingCase { false, 1, false, 1, { "1" } },
        // Switched on: the third page shows, and Next pressed there (before Start covers it)
        // keeps it there.
        PagingCase { true, 2, false, 2, { "1", "2" } },
        PagingCase { true, 3, false, 2, { "1", "2" } }),
    wp::test::PrintedName {});

TEST(IntroPopup, OnTheLastPageStartRisesAndClosesIntoTheHomeScreen)
{
    IntroRun run(true);
    run.TapNext();
    const wp::Vec2 startRest = CanvasCentre(run.Start());
    EXPECT_GT(startRest.y, 1920); // below the screen until the last page
    run.TapNext();
    ASSERT_EQ(run.intro->_currentIntro, 2);
    EXPECT_TRUE(run.Page(2)->ActiveSelf());

    // Together with the frame that ended the tap this stays just under the 2 s wait. The 0.7 s
    // after it bring the total past 2.6 s, when the rise is over.
    run.Seconds(1.9);
    EXPECT_NEAR(CanvasCentre(run.Start()).y, startRest.y, 0.5); // waits 2 s
    run.Seconds(0.7);
    const wp::Vec2 top = CanvasCentre(run.intro->_tfTopShowButton.Get());
    EXPECT_NEAR(CanvasCentre(run.Start()).x, top.x, 0.5);
    EXPECT_NEAR(CanvasCentre(run.Start()).y, top.y, 0.5);

    // Start is drawn over Next: the tap lands on it.
    run.Tap(run.intro->_btnStart.Get());
    EXPECT_FALSE(run.intro->IsShowing());
    EXPECT_FALSE(run.Page(2)->ActiveSelf());
    EXPECT_TRUE(run.ui->GetScreen<HomeScreen>()->IsShowing());
    EXPECT_EQ(run.StepEvents(), (std::vector<std::string> { "1", "2" }));
}

TEST(IntroPopup, ShownAgainItStartsOverFromTheFirstPage)
{
    IntroRun run(true);
    run.TapNext();
    run.TapNext();
    // The close comes while Start is still in its 2 s wait. The three seconds below let that time
    // run out before the intro is shown again.
    run.intro->ShowHomeScreen();
    ASSERT_FALSE(run.intro->IsShowing());
    run.Seconds(3);

    run.ui->ShowPopup<IntroPopup>();
    EXPECT_EQ(run.intro->_currentIntro, 0);
    EXPECT_EQ(run.ActivePage(), 0);
    // Page 0 had slid to x -2000 in the first showing and must be put back, or the intro would
    // open with its first page out of sight.
    EXPECT_FLOAT_EQ(LocalPos(run.Page(0)).x, 0);
    EXPECT_GT(CanvasCentre(run.Start()).y, 1920);
    run.TapNext();
    EXPECT_EQ(run.intro->_currentIntro, 1);
}
