/*
 * Checks that work tied to a component ends with that component: delayed calls, scoped timers,
 * signal connections and guarded callbacks. The fixture steps a runtime by fixed 0.1 s frames and
 * counts calls, with different amounts per callback so that the total shows which ones ran.
 * Destroying the object cancels this work at once, although the object itself is freed at the end
 * of the frame.
 */
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace wp;

namespace {

class Owner : public Component {
public:
    ScopedTween timer;
};

} // namespace

class ComponentAfter : public ::testing::Test {
protected:
    Runtime rt;
    // Declared after the runtime because its initialiser creates the object there.
    Owner* owner { rt.CreateObject("owner")->AddComponent<Owner>() };
    int calls { 0 };
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(0.1);
    }
};

TEST_F(ComponentAfter, RunsOnceOnItsClock)
{
    rt.SetTimeScale(0);
    owner->After(0.25f, [&] { ++calls; }, Clock::Game);
    Tween real = owner->After(0.25f, [&] { calls += 10; }, Clock::Real);
    // Two frames reach 0.2 s, short of the 0.25 s delay; the third reaches 0.3 s and fires the
    // real-time call.
    Frames(2);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 10) << "real time goes on at time scale 0, game time does not";
    EXPECT_FALSE(real.IsActive());
    rt.SetTimeScale(1);
    Frames(4);
    // The game clock starts moving only now and passes 0.25 s within these four frames, adding 1
    // to the earlier 10.
    EXPECT_EQ(calls, 11);
}

TEST_F(ComponentAfter, DiesWithTheComponentEvenInTheFrameOfTheDestroy)
{
    Tween pending = owner->After(0.15f, [&] { ++calls; }, Clock::Game);
    Frames(1);
    rt.Destroy(owner->GetObject()); // freed at the end of the frame, but flagged now
    Frames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(pending.IsActive()) << "a stale handle is a no-op";
    // Completion::Run asks for the callback on killing, but the tween is already gone, so even
    // this must not run it.
    pending.Kill(Completion::Run);
    EXPECT_EQ(calls, 0);
}

TEST_F(ComponentAfter, ScopedMemberCancelsOnReassignAndOnDestruction)
{
    owner->timer = owner->After(0.1f, [&] { calls += 1; }, Clock::Game);
    owner->timer = owner->After(0.1f, [&] { calls += 10; }, Clock::Game); // the first is killed
    Frames(3);
    EXPECT_EQ(calls, 10);

    owner->timer = owner->After(0.5f, [&] { calls += 100; }, Clock::Game);
    EXPECT_TRUE(owner->timer.IsActive());
    rt.Destroy(owner->GetObject());
    // Ten frames make 1 s, well past the 0.5 s delay, so a surviving timer would have added 100.
    Frames(10);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(rt.Tweens().ActiveCount(), 0);
}

TEST_F(ComponentAfter, OwnedConnectionsAndWhileAliveCallbacksStopAtTheDestroy)
{
    Signal<> clicked;
    owner->Own(clicked.Connect([&] { ++calls; }));
    std::function<void(int)> late = owner->WhileAlive([&](int n) { calls += n; });
    clicked.Emit();
    late(10);
    // The signal adds 1 and the direct call 10: both work while the component is alive.
    EXPECT_EQ(calls, 11);
    rt.Destroy(owner->GetObject());
    late(100); // flagged: the answer comes too late
    rt.Step(0.1);
    // After the step the object has been freed, so a handler still connected here would act for a
    // component that no longer exists.
    clicked.Emit();
    late(100);
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(clicked.Count(), 0u) << "the destroyed component's handlers are off the signal";
}
