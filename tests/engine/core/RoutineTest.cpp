/*
 * Tests coroutines that run as routines of a component: when they start, in which frame a wait
 * ends, and what stops them. Host supplies bodies that wait on game time, real time or the next
 * frame, and notes the frame number on resuming. StartRoutine returns a handle that tests use to
 * ask whether the routine still runs, to stop it, or to await it from another routine. The last
 * test counts references to a shared value to see that a routine's frame is released however it
 * ends.
 */
#include "engine/core/Runtime.h"

#include "tests/support/ParamNames.h"

#include <gtest/gtest.h>

using namespace wp;

namespace {

class Host : public Component {
public:
    // Stays empty until a wait ends, so its size tells how many timed routines have resumed and
    // its values tell when.
    std::vector<int64_t> resumedAtFrame;

    Routine WaitGame(double s)
    {
        co_await WaitSeconds(s);
        resumedAtFrame.push_back(GetRuntime().GetTime().frameCount);
    }
    Routine WaitReal(double s)
    {
        co_await WaitSecondsRealtime(s);
        resumedAtFrame.push_back(GetRuntime().GetTime().frameCount);
    }
    // Raises the counter once per stretch between waits: 1 on starting, then 2 and 3 in the next
    // two frames.
    Routine Steps(int* counter)
    {
        ++*counter;
        co_await NextFrame();
        ++*counter;
        co_await NextFrame();
        ++*counter;
    }
};

} // namespace

TEST(Routine, BodyRunsAtOnceUpToTheFirstWait)
{
    Runtime rt;
    auto* h = rt.CreateObject("h")->AddComponent<Host>();
    int counter = 0;
    auto handle = h->StartRoutine(h->Steps(&counter));
    EXPECT_EQ(counter, 1);
    EXPECT_TRUE(handle.IsRunning());
    rt.Step(0.1);
    EXPECT_EQ(counter, 2);
    rt.Step(0.1);
    EXPECT_EQ(counter, 3);
    EXPECT_FALSE(handle.IsRunning());
}

struct WaitCase {
    double seconds;
    int fps;
    int64_t expectedFrame; // frame (counted from the start frame) in which the routine resumes
};

// GoogleTest finds this function by its name and uses it to print the parameter; the first case
// reads "0.1sAt60fps".
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.seconds << "sAt" << c.fps << "fps"; }

class RoutineWaitTest : public ::testing::TestWithParam<WaitCase> { };

TEST_P(RoutineWaitTest, ResumesOnTheFirstFrameAtOrAfterItsTime)
{
    auto c = GetParam();
    Runtime rt;
    auto* h = rt.CreateObject("h")->AddComponent<Host>();
    // One frame is run first so that the wait starts from an established frame number rather than
    // before the first frame.
    rt.Step(1.0 / c.fps);
    int64_t start = rt.GetTime().frameCount;
    h->StartRoutine(h->WaitGame(c.seconds));
    // Gives up after three seconds' worth of frames, so a routine that never resumes fails the
    // test instead of hanging it.
    for (int i = 0; i < c.fps * 3 && h->resumedAtFrame.empty(); ++i)
        rt.Step(1.0 / c.fps);
    ASSERT_EQ(h->resumedAtFrame.size(), 1u);
    EXPECT_EQ(h->resumedAtFrame[0] - start, c.expectedFrame);
}

// A wait ends on a frame boundary, rounded up. At 30 fps 0.11 s needs 4 frames, as 3 cover only
// 0.1 s; at 10 fps 0.25 s needs 3. The exact multiples, such as 0.1 s in 6 frames at 60 fps, catch
// a rounding error that costs an extra frame. A zero wait still takes one frame.
INSTANTIATE_TEST_SUITE_P(Waits, RoutineWaitTest,
    ::testing::Values(WaitCase { 0.1, 60, 6 }, WaitCase { 0.1, 30, 3 }, WaitCase { 0.11, 30, 4 }, WaitCase { 1.0, 60, 60 },
        WaitCase { 0.0, 60, 1 }, WaitCase { 0.25, 10, 3 }),
    wp::test::PrintedName {});

TEST(Routine, TimeScaleZeroStopsGameWaitsButNotRealTimeWaits)
{
    Runtime rt;
    auto* h = rt.CreateObject("h")->AddComponent<Host>();
    rt.SetTimeScale(0);
    rt.Step(1.0 / 60);
    h->StartRoutine(h->WaitGame(0.5));
    h->StartRoutine(h->WaitReal(0.5));
    // Two seconds of real time pass, well over the 0.5 s wait, while game time stands still.
    for (int i = 0; i < 120; ++i)
        rt.Step(1.0 / 60);
    ASSERT_EQ(h->resumedAtFrame.size(), 1u); // only the real-time wait
    rt.SetTimeScale(1);
    // One second of game time is enough for the remaining 0.5 s wait, which was held up rather
    // than cancelled.
    for (int i = 0; i < 60; ++i)
        rt.Step(1.0 / 60);
    EXPECT_EQ(h->resumedAtFrame.size(), 2u);
}

TEST(Routine, DeactivatingTheOwnerStopsItsRoutines)
{
    Runtime rt;
    auto* h = rt.CreateObject("h")->AddComponent<Host>();
    auto handle = h->StartRoutine(h->WaitGame(0.1));
    h->GetObject()->SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
    // Reactivating the object must not revive the routine, so the 30 frames below, half a second,
    // have to pass without a resume.
    h->GetObject()->SetActive(true);
    for (int i = 0; i < 30; ++i)
        rt.Step(1.0 / 60);
    EXPECT_TRUE(h->resumedAtFrame.empty());
}

TEST(Routine, DestroyedOwnerStopsAndStaleHandleIsANoOp)
{
    Runtime rt;
    auto* h = rt.CreateObject("h")->AddComponent<Host>();
    auto handle = h->StartRoutine(h->WaitGame(0.1));
    rt.Destroy(h->GetObject());
    rt.Step(1.0 / 60);
    EXPECT_FALSE(handle.IsRunning());
    handle.Stop(); // stale: nothing happens
    for (int i = 0; i < 30; ++i)
        rt.Step(1.0 / 60);
}

TEST(Routine, StopFromInsideAnotherRoutineAndAwaitingAHandle)
{
    Runtime rt;
    auto* h = rt.CreateObject("h")->AddComponent<Host>();
    auto slow = h->StartRoutine(h->WaitGame(10));
    bool after = false;
    // The handle and the flag are parameters, not captures: a coroutine copies its parameters into
    // its own frame, while captures stay in the lambda object.
    auto waiter = [](RoutineHandle other, bool* flag) -> Routine {
        co_await other;
        *flag = true;
    };
    h->StartRoutine(waiter(slow, &after));
    rt.Step(1.0 / 60);
    EXPECT_FALSE(after);
    // Stopping the awaited routine counts as its end, so the waiter goes on in the next frame
    // instead of waiting out the ten seconds.
    slow.Stop();
    rt.Step(1.0 / 60);
    EXPECT_TRUE(after);
}

// A stopped routine unwinds: its locals and parameters are released exactly once, whether it is
// stopped, ends its wait normally, or is still waiting when the runtime goes away.
TEST(Routine, LocalsAreReleasedExactlyOnceHoweverTheRoutineEnds)
{
    auto body = [](std::shared_ptr<int> held, bool* go) -> Routine {
        auto local = held;
        // The predicate refers to a local of the suspended routine, so the local has to stay alive
        // for as long as the wait is polled.
        co_await WaitUntil([&local, go] { return *go && *local == 7; });
        co_await WaitSeconds(0.01);
    };
    // Ending 0 stops the routine by its handle, ending 1 lets it run to its end, and ending 2
    // leaves it waiting until the runtime is destroyed.
    for (int ending = 0; ending < 3; ++ending) {
        auto shared = std::make_shared<int>(7);
        bool go = false;
        {
            Runtime rt;
            auto* h = rt.CreateObject("h")->AddComponent<Host>();
            auto handle = h->StartRoutine(body(shared, &go));
            rt.Step(1.0 / 60);
            EXPECT_EQ(shared.use_count(), 3); // the test, the parameter, the local
            if (ending == 0)
                handle.Stop();
            // Satisfies the first wait; the 0.01 s wait after it is shorter than a frame, so five
            // frames are enough to finish.
            if (ending == 1)
                go = true;
            for (int i = 0; i < 5; ++i)
                rt.Step(1.0 / 60);
            if (ending < 2) {
                EXPECT_FALSE(handle.IsRunning());
            }
        }
        // Only the test's own reference may be left. A higher count would mean the routine's frame
        // was not released.
        EXPECT_EQ(shared.use_count(), 1) << "ending " << ending;
    }
}
