/*
 * Tests Signal and the Connection that Connect returns. The connection owns the handler:
 * destroying it, disconnecting it or assigning over it removes the handler, and moving it passes
 * the ownership on. The later tests change the signal from inside its own emission, even
 * destroying it, and compare Emit, which lets an exception out, with EmitGuarded, which logs it
 * and carries on.
 */
#include "engine/core/Signal.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace wp;

TEST(Signal, ConnectionOwnsItsHandler)
{
    Signal<int> signal;
    int sum = 0;
    {
        Connection c = signal.Connect([&](int v) { sum += v; });
        signal.Emit(2);
        EXPECT_TRUE(c.Connected());
    }
    signal.Emit(5);
    EXPECT_EQ(sum, 2) << "the handler went with its connection";
    EXPECT_EQ(signal.Count(), 0u);
}

TEST(Signal, MovedConnectionKeepsTheHandlerAndAReassignedOneDropsTheOld)
{
    Signal<> signal;
    int a = 0, b = 0;
    Connection kept = signal.Connect([&] { ++a; });
    Connection moved = std::move(kept);
    EXPECT_FALSE(kept.Connected());
    signal.Emit();
    // Assigning over moved removes the handler that raises a, so the second emission raises only b
    // and both end at 1.
    moved = signal.Connect([&] { ++b; });
    signal.Emit();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(signal.Count(), 1u);
}

TEST(Signal, SignalDestroyedBeforeItsConnectionLeavesAHarmlessConnection)
{
    Connection c;
    {
        Signal<> signal;
        c = signal.Connect([] { });
        EXPECT_TRUE(c.Connected());
    }
    EXPECT_FALSE(c.Connected());
    c.Disconnect(); // no access to the gone signal
}

TEST(Signal, ChangesDuringAnEmissionTakeEffectAsDocumented)
{
    Signal<> signal;
    std::vector<std::string> ran;
    // These exist before the first handler is connected because its lambda reaches them by
    // reference.
    Connection second;
    Connection late;
    Connection first = signal.Connect([&] {
        ran.push_back("first");
        second.Disconnect();
        // Connects late only once; without the check, the second emission would replace it with a
        // new handler that has to wait again.
        if (!late.Connected())
            late = signal.Connect([&] { ran.push_back("late"); });
    });
    second = signal.Connect([&] { ran.push_back("second"); });
    signal.Emit();
    // second was removed before its turn and late was added too recently, so neither runs in this
    // emission.
    EXPECT_EQ(ran, (std::vector<std::string> { "first" }));
    signal.Emit();
    EXPECT_EQ(ran, (std::vector<std::string> { "first", "first", "late" }));
}

TEST(Signal, HandlerMayDisconnectItselfOrDestroyTheSignal)
{
    auto signal = std::make_unique<Signal<>>();
    int runs = 0;
    Connection self;
    self = signal->Connect([&] {
        ++runs;
        // Removes the handler while it is executing, so the emission has to keep the callable
        // alive until it returns.
        self.Disconnect();
    });
    // Destroys the signal in the middle of its own Emit, which then must not touch its members any
    // more.
    Connection killer = signal->Connect([&] { signal.reset(); });
    signal->Emit();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(signal, nullptr);
    EXPECT_FALSE(killer.Connected());
}

TEST(Signal, GuardedEmissionRunsEveryHandlerAndPlainEmissionPassesTheThrowOn)
{
    Signal<> signal;
    int after = 0;
    // Connected first, so the throw happens before the good handler gets its turn.
    Connection bad = signal.Connect([] { throw std::runtime_error("boom"); });
    Connection good = signal.Connect([&] { ++after; });
    int64_t mark = Log::Next();
    signal.EmitGuarded("Test signal");
    EXPECT_TRUE(Log::Contains("Test signal failed: boom", mark));
    EXPECT_EQ(after, 1);
    // Plain Emit stops at the throw, so good does not run and after stays at 1; the guarded
    // emission that follows makes it 2.
    EXPECT_THROW(signal.Emit(), std::runtime_error);
    signal.EmitGuarded("Test signal");
    EXPECT_EQ(after, 2) << "an emission that threw leaves the signal usable";
}
