/*
 * Covers easing curves, punch segments and the tween manager, with time passed in by hand through
 * Tick as separate game and real deltas. A tween reads its start through a getter, writes through
 * a setter, and is set up by chained calls on the handle that To returns. That handle may go
 * stale, and then its calls have no effect. ScopedTween adds ownership, killing its tween when it
 * is destroyed or reassigned. Several tests add, kill or finish tweens from callbacks or drop what
 * they depend on.
 */
#include "engine/core/Tween.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

using namespace wp;

TEST(Ease, SpotValues)
{
    // The values follow from the curves: OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and InOutSine at
    // 0.25 is (1 - cos(pi / 4)) / 2, about 0.1464. The OutBack point at 0.58 lies above 1 because
    // that curve overshoots before it settles.
    struct Case {
        Ease ease;
        float x;
        float expected;
    } cases[] = {
        { Ease::Linear, 0.3f, 0.3f },
        { Ease::OutQuad, 0.5f, 0.75f },
        { Ease::OutQuad, 1.f, 1.f },
        { Ease::InOutSine, 0.5f, 0.5f },
        { Ease::InOutSine, 0.25f, 0.1464466f },
        { Ease::OutBack, 0.f, 0.f },
        { Ease::OutBack, 1.f, 1.f },
        { Ease::OutBack, 0.58f, 1.0997f },
    };
    for (auto& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.x), c.expected, 1e-3) << "x=" << c.x;
}

TEST(Punch, TargetsAndDurationsFollowVibratoAndDecay)
{
    // A vibrato of 10 over 0.1 s would give a single segment, yet two are expected: one out and
    // one back to zero. Their durations grow as 1 to 2, hence 0.1 / 3 and 0.2 / 3.
    auto two = PunchSegments({ 0.2f, 0.2f, 0.2f }, 0.1f, 10, 1);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].target, (Vec3 { 0.2f, 0.2f, 0.2f }));
    EXPECT_EQ(two[1].target, (Vec3 {}));
    EXPECT_NEAR(two[0].duration, 0.1f / 3, 1e-6);
    EXPECT_NEAR(two[1].duration, 0.2f / 3, 1e-6);

    // Here 10 * 0.5 gives five segments. The sign flips each time and the strength falls by 1/5,
    // from 1 through -0.8, 0.6 and -0.4, and the last one returns to zero.
    auto five = PunchSegments({ 1, 0, 0 }, 0.5f, 10, 1);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_NEAR(five[0].target.x, 1.f, 1e-6);
    EXPECT_NEAR(five[1].target.x, -0.8f, 1e-6); // strength 1 - 1/5
    EXPECT_NEAR(five[2].target.x, 0.6f, 1e-6);
    EXPECT_NEAR(five[3].target.x, -0.4f, 1e-6);
    EXPECT_EQ(five[4].target, (Vec3 {}));
    float sum = 0;
    for (auto& s : five)
        sum += s.duration;
    EXPECT_NEAR(sum, 0.5f, 1e-6);
}

class TweenTest : public ::testing::Test {
protected:
    TweenManager tweens;
    float value { 0 };
    void Run(float seconds, float step = 0.01f)
    {
        // Rounds because the float quotient may fall just under a whole number, and truncating
        // would then lose a tick.
        int n = static_cast<int>(std::lround(seconds / step));
        for (int i = 0; i < n; ++i)
            tweens.Tick(step, step);
    }
    Tween ToValue(float end, float duration)
    {
        return tweens.To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};

TEST_F(TweenTest, DefaultEaseIsOutQuadAndStartIsReadOnFirstUpdate)
{
    auto t = ToValue(10, 1);
    value = 2; // changed after creation: the tween starts from here
    Run(0.5f);
    // Halfway through, OutQuad has covered 0.75 of the distance of 8 from the start at 2, which
    // gives 8.
    EXPECT_NEAR(value, 2 + 8 * 0.75f, 1e-3);
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillDoesNotCompleteButCompleteDoes)
{
    int completions = 0;
    auto a = ToValue(1, 1).OnComplete([&] { ++completions; });
    Run(0.2f);
    a.Kill();
    EXPECT_EQ(completions, 0);
    // The value stays where the tween left it, without a jump to the end.
    EXPECT_LT(value, 1);
    auto b = ToValue(5, 1).OnComplete([&] { ++completions; });
    // Completion::Run finishes the tween before Kill returns: the value jumps to 5 and the
    // completion runs without a tick.
    b.Kill(Completion::Run);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(value, 5);
}

TEST_F(TweenTest, StaleHandlesAreNoOps)
{
    auto a = ToValue(1, 0.1f);
    Run(0.2f);
    EXPECT_FALSE(a.IsActive());
    int calls = 0;
    // The slot is reused by a new tween; the old handle must not reach it.
    auto b = ToValue(2, 1).OnComplete([&] { ++calls; });
    a.Kill(Completion::Run);
    // If the stale handle reached b, it would delay it and replace its callback, and calls would
    // end up other than 1.
    a.SetDelay(5).OnComplete([&] { calls += 100; });
    EXPECT_TRUE(b.IsActive());
    // Slightly longer than the tween, so that rounding over many small steps cannot leave it
    // unfinished.
    Run(1.01f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, DeadTargetKillsTheTweenSilently)
{
    auto target = std::make_shared<int>(0);
    int completions = 0;
    auto t = ToValue(1, 1).SetTarget(target).OnComplete([&] { ++completions; });
    Run(0.1f);
    target.reset();
    // Checked before another tick, so the handle itself must see that the target has expired.
    EXPECT_FALSE(t.IsActive());
    Run(1.f);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, TweensAddedOrKilledFromCallbacksAreSafe)
{
    float other = 0;
    Tween second;
    ToValue(1, 0.05f).OnComplete([&] {
        second = tweens.To([&] { return other; }, [&](float v) { other = v; }, 1, 0.05f);
    });
    // A tween that kills another from its update.
    float x = 0;
    // Added before the tween that kills it, so the kill hits one that may already have been
    // advanced in the same tick.
    auto victim = tweens.To([&] { return x; }, [&](float v) { x = v; }, 1, 1);
    tweens.To([] { return 0.f; }, [&](float) { victim.Kill(); }, 1, 1);
    // A single tick of 0.06 exceeds the 0.05 duration, so the first tween completes here and its
    // callback adds second during the tick.
    tweens.Tick(0.06f, 0.06f);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(other, 0); // born during the tick: runs from the next one
    tweens.Tick(0.06f, 0.06f);
    EXPECT_FLOAT_EQ(other, 1);
    EXPECT_FALSE(victim.IsActive());
}

TEST_F(TweenTest, DelaySpeedBasedAndRealTime)
{
    // With SetSpeedBased the 5 is a speed, not a duration, so the distance of 10 takes 2 s after
    // the delay: 5 after one second, 10 after two.
    ToValue(10, 5).SetSpeedBased().SetDelay(0.5f).SetEase(Ease::Linear); // 5 units/s
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 0);
    Run(1.f);
    EXPECT_NEAR(value, 5, 1e-3);
    Run(1.f);
    EXPECT_FLOAT_EQ(value, 10);

    float r = 0;
    tweens.To([&] { return r; }, [&](float v) { r = v; }, 1, 1).SetUpdate(Clock::Real).SetEase(Ease::Linear);
    tweens.Tick(0.5f, 0.5f); // first tick reads the start
    tweens.Tick(0.f, 0.25f); // game time frozen, real time moves
    // The real clock has advanced 0.5 + 0.25 = 0.75. Had the tween followed game time, it would
    // still be at 0.5.
    EXPECT_NEAR(r, 0.75f, 1e-5);
}

TEST_F(TweenTest, IntegerCounterRoundsToEven)
{
    int counter = 0;
    std::vector<int> seen;
    tweens.ToInt([&] { return counter; }, [&](int v) { counter = v; seen.push_back(v); }, 3, 1).SetEase(Ease::Linear);
    tweens.Tick(0.5f, 0.5f); // 1.5 -> 2
    tweens.Tick(0.5f / 3, 0.5f / 3); // 2.0
    // Brings the total to about 1.17 s, past the duration of 1, so the counter ends exactly on 3.
    tweens.Tick(0.5f, 0.5f);
    EXPECT_EQ(seen.front(), 2);
    EXPECT_EQ(counter, 3);
}

TEST_F(TweenTest, DelayedCallIgnoresTimeScaleByDefault)
{
    int calls = 0;
    tweens.DelayedCall(0.3f, [&] { ++calls; });
    tweens.DelayedCall(0.3f, [&] { calls += 10; }, Clock::Game);
    // Forty ticks add 0.4 s of real time and no game time, so only the first call is due; the game
    // clock one would add 10.
    for (int i = 0; i < 40; ++i)
        tweens.Tick(0, 0.01f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEnd)
{
    int completions = 0;
    ToValue(4, 0).OnComplete([&] { ++completions; });
    tweens.Tick(0.016f, 0.016f);
    EXPECT_FLOAT_EQ(value, 4);
    EXPECT_EQ(completions, 1);
}

TEST(ScopedTween, KillsOnDestructionWithoutTheCompletionUnlessAsked)
{
    TweenManager tweens;
    int completions = 0;
    float value = 0;
    {
        // Takes over the handle once the chain is set up, so leaving the block kills the tween.
        ScopedTween scoped = tweens.To([&] { return value; }, [&](float v) { value = v; }, 1, 1).OnComplete([&] { ++completions; });
        tweens.Tick(0.1f, 0.1f);
        EXPECT_TRUE(scoped.IsActive());
    }
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_EQ(completions, 0);

    ScopedTween finished = tweens.DelayedCall(5, [&] { ++completions; }, Clock::Game);
    finished.Kill(Completion::Run);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(finished.IsActive());
}

TEST(ScopedTween, MovedHandleKeepsTheTweenAndOutlivesItsManager)
{
    ScopedTween kept;
    int calls = 0;
    {
        TweenManager tweens;
        ScopedTween first = tweens.DelayedCall(0.1f, [&] { ++calls; });
        kept = std::move(first);
        // The moved-from handle gives up the tween; if it did not, its destructor would kill what
        // kept now owns.
        EXPECT_FALSE(first.IsActive());
        EXPECT_TRUE(kept.IsActive());
        tweens.Tick(0.2f, 0.2f);
        EXPECT_EQ(calls, 1);
        // Replaces the finished tween with one that is still pending when its manager is destroyed
        // at the end of the block.
        kept = tweens.DelayedCall(10, [&] { ++calls; });
    }
    EXPECT_FALSE(kept.IsActive()) << "the manager is gone";
    kept.Kill(); // and so is nothing it points at
}

TEST(Tween, ClockAndCompletionNamesMatchTheFlags)
{
    TweenManager tweens;
    int game = 0, real = 0;
    tweens.DelayedCall(0.1f, [&] { ++game; }, Clock::Game);
    tweens.DelayedCall(0.1f, [&] { ++real; }, Clock::Real);
    tweens.Tick(0, 0.2f); // game time stopped
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    int completions = 0;
    Tween t = tweens.To([] { return 0.f; }, [](float) { }, 1, 1).OnComplete([&] { ++completions; });
    // Skip ends the tween without its callback, so the single completion counted below has to come
    // from KillById.
    t.Kill(Completion::Skip);
    tweens.DelayedCall(1, [&] { ++completions; }).SetId(7);
    // Returns how many tweens it ended, here only the delayed call that was given id 7.
    EXPECT_EQ(tweens.KillById(7, Completion::Run), 1);
    EXPECT_EQ(completions, 1);
}
