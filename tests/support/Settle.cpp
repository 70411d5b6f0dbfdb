/*
 * Two loops wait for a condition that worker threads help to bring about, one by running frames
 * and the other by draining a dispatcher. Both test the condition before giving up and measure
 * their limit on the steady clock, which changes to the system time do not move.
 */
#include "tests/support/Settle.h"

#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Runtime.h"

namespace wp::test {

namespace {

// A worker that needs no frame reports within it; one that does gets its frame after it.
constexpr std::chrono::milliseconds kSlice { 5 };

} // namespace

bool Settle(Runtime& runtime, const std::function<void()>& frame, const std::function<bool()>& done, SettleLimits limits)
{
    const auto giveUp = std::chrono::steady_clock::now() + limits.realTime;
    MainThreadDispatcher& dispatcher = runtime.Dispatcher();
    int idle = 0;
    while (!done()) {
        if (dispatcher.PendingWork() == 0) {
            // Idle frames add up over the whole call and are not reset when work appears: with a
            // limit of 6000, the 6001st idle pass gives up.
            if (++idle > limits.idleFrames)
                return false;
        } else {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            if (limits.whileWorking == WhileWorking::Hold) {
                while (!dispatcher.WaitForPost(kSlice))
                    if (std::chrono::steady_clock::now() > giveUp)
                        return false;
            } else {
                // The result is ignored, so a frame runs after each slice even when nothing was
                // posted.
                dispatcher.WaitForPost(kSlice);
            }
        }
        frame();
    }
    return true;
}

bool DrainUntil(MainThreadDispatcher& dispatcher, const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
        dispatcher.Drain();
        if (done())
            return true;
        if (dispatcher.PendingWork() == 0 || std::chrono::steady_clock::now() > giveUp)
            return false;
        dispatcher.WaitForPost(kSlice);
    }
}

} // namespace wp::test
