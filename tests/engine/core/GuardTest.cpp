/*
 * Makes callbacks of the frame loop throw and checks that the failure reaches the log while the
 * rest of the frame still runs. The first test is table driven: each case arms one throwing
 * callback in a fresh runtime, steps it, then looks for the log line and counts the updates of a
 * plain component. The others look at what happens to the culprit: a throwing tween is dropped,
 * while a throwing frame hook does not hold back its neighbours. The last two cover the handle
 * returned by AddFrameHook, which keeps the hook registered for as long as it is held.
 */
#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace wp;

namespace {

// Counts its updates: the frame loop went on past the throwing callback.
class Ticker : public Component {
public:
    int updates { 0 };

protected:
    void Update() override { ++updates; }
};

// Takes a mark from Log::Next() so that a line logged before the mark, by an earlier case for
// example, cannot satisfy the check.
bool Logged(int64_t since, const std::string& text) { return Log::Contains(text, since); }

} // namespace

TEST(Guard, EveryKindOfFrameCallbackThatThrowsIsLoggedAndTheFrameGoesOn)
{
    struct Case {
        const char* kind;
        std::function<void(Runtime&, Object*)> arm; // makes one callback of this kind throw next frame
        const char* line;
    } cases[] = {
        { "tween setter",
            [](Runtime& rt, Object*) {
                // A duration of 1 keeps the tween running beyond the first 0.1 step, so the setter
                // is called while the tween is still under way.
                rt.Tweens().To([] { return 0.f; }, [](float) { throw std::runtime_error("bad setter"); }, 1, 1);
            },
            "Tween setter failed: bad setter" },
        { "tween update callback",
            [](Runtime& rt, Object*) {
                float v = 0;
                // The getter copies v because arm has returned, and its local is gone, by the time
                // the tween reads its start.
                rt.Tweens().To([v] { return v; }, [](float) { }, 1, 1).OnUpdate([] { throw std::runtime_error("bad update"); });
            },
            "Tween update callback failed: bad update" },
        { "tween completion",
            [](Runtime& rt, Object*) {
                // With a duration of 0 the tween ends on its first tick, so the completion runs in
                // the very next step.
                rt.Tweens().To([] { return 0.f; }, [](float) { }, 1, 0).OnComplete([] { throw std::runtime_error("bad end"); });
            },
            "Tween completion failed: bad end" },
        { "delayed call",
            [](Runtime& rt, Object*) { rt.Tweens().DelayedCall(0, [] { throw std::runtime_error("bad call"); }, Clock::Real); },
            "Delayed call failed: bad call" },
        { "component After",
            [](Runtime&, Object* o) { o->GetComponent<Ticker>()->After(0, [] { throw std::runtime_error("bad after"); }, Clock::Game); },
            "After() of ticker failed: bad after" },
        { "dispatched action",
            [](Runtime& rt, Object*) { rt.Dispatcher().Post([] { throw std::runtime_error("bad result"); }); },
            "Dispatched action failed: bad result" },
        { "non-standard exception",
            [](Runtime& rt, Object*) { rt.Dispatcher().Post([] { throw 42; }); },
            "Dispatched action failed: unknown exception" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Runtime rt;
        Object* o = rt.CreateObject("ticker");
        auto* ticker = o->AddComponent<Ticker>();
        // One clean frame before arming brings updates to 1. The two frames after it must bring it
        // to 3, which fails if the throw cut either of them short.
        rt.Step(0.1);
        int64_t mark = Log::Next();
        c.arm(rt, o);
        rt.Step(0.1);
        rt.Step(0.1);
        EXPECT_TRUE(Logged(mark, c.line));
        EXPECT_EQ(ticker->updates, 3) << "every frame ran its updates";
    }
}

TEST(Guard, ThrowingTweenIsDroppedAndTheOthersAdvance)
{
    Runtime rt;
    int thrown = 0;
    float other = 0;
    // Added before the healthy tween, so its throw comes first in the tick and would stop the
    // other one if it escaped.
    Tween bad = rt.Tweens().To([] { return 0.f; }, [&](float) { ++thrown; throw std::runtime_error("x"); }, 1, 1);
    rt.Tweens().To([&] { return other; }, [&](float v) { other = v; }, 1, 1).SetEase(Ease::Linear);
    // Five steps of 0.1 on a linear tween of length 1 should leave other at 0.5.
    for (int i = 0; i < 5; ++i)
        rt.Step(0.1);
    EXPECT_EQ(thrown, 1) << "a setter that throws would throw every frame";
    EXPECT_FALSE(bad.IsActive());
    EXPECT_NEAR(other, 0.5f, 1e-4) << "the tween after it kept going";
}

TEST(Guard, ThrowingFrameHookDoesNotStopTheOtherHooksOrTheNextFrames)
{
    Runtime rt;
    int later = 0;
    int64_t mark = Log::Next();
    // Both handles are kept in locals because letting go of one would remove its hook before the
    // first step.
    auto bad = rt.AddFrameHook(FramePhase::BeforeUpdate, [] { throw std::runtime_error("bad hook"); });
    auto good = rt.AddFrameHook(FramePhase::BeforeUpdate, [&] { ++later; });
    rt.Step(0.1);
    rt.Step(0.1);
    EXPECT_TRUE(Logged(mark, "BeforeUpdate hook failed: bad hook"));
    EXPECT_EQ(later, 2);
}

TEST(FrameHook, RemovedByItsHandleAndChangesFromInsideAHookAreDefined)
{
    Runtime rt;
    std::vector<std::string> ran;
    // Declared ahead of the first hook, whose lambda captures them by reference and changes them
    // while the hooks are being run.
    Connection second;
    Connection added;
    auto first = rt.AddFrameHook(FramePhase::AfterLateUpdate, [&] {
        ran.push_back("first");
        // Limits the changes to the first frame. Without the check, each later frame would replace
        // added with a new hook.
        if (rt.GetTime().frameCount == 1) {
            second.Disconnect(); // not run later in this frame either
            added = rt.AddFrameHook(FramePhase::AfterLateUpdate, [&] { ran.push_back("added"); });
        }
    });
    second = rt.AddFrameHook(FramePhase::AfterLateUpdate, [&] { ran.push_back("second"); });
    rt.Step(0.1);
    EXPECT_EQ(ran, (std::vector<std::string> { "first" })) << "the hook added during the frame waits for the next";
    rt.Step(0.1);
    EXPECT_EQ(ran, (std::vector<std::string> { "first", "first", "added" }));
    // Assigning an empty Connection disconnects the hook that first held.
    first = {};
    rt.Step(0.1);
    EXPECT_EQ(ran.back(), "added");
    // Three entries came from the first two frames, and the third frame adds only "added".
    EXPECT_EQ(ran.size(), 4u) << "a dropped handle removes its hook";
}

TEST(FrameHook, HandleOutlivingItsRuntimeIsHarmless)
{
    Connection hook;
    {
        Runtime rt;
        hook = rt.AddFrameHook(FramePhase::Render, [] { });
        EXPECT_TRUE(hook.Connected());
    }
    EXPECT_FALSE(hook.Connected());
    // Disconnecting after the runtime is gone must do nothing, since the list that held the hook
    // no longer exists.
    hook.Disconnect();
}
