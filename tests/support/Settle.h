#pragma once
#include <chrono>
#include <functional>

namespace wp {
class MainThreadDispatcher;
class Runtime;
} // namespace wp

namespace wp::test {

// What the frames do while background work is pending.
enum class WhileWorking {
    // A frame every few milliseconds of real time, for workers that need frames to go on (a
    // decoder filling a queue that frames empty). Virtual time then passes with real time, so
    // anything timed in it may or may not have happened by the end, depending on the machine.
    Tick,
    // A frame only once a worker has posted (or finished), for work that never waits for a frame
    // (file copies, downloads): virtual time passes by the steps of the work itself, however long
    // a loaded machine takes over them.
    Hold,
};

// How long Settle may go on.
struct SettleLimits {
    // Frames run while no background work is pending: what is left then runs on virtual time (a
    // delay, a retry, a tween), 60 frames to the virtual second.
    int idleFrames { 6000 };
    // The longest wait for background work that never reports: a hang, not a slow machine.
    std::chrono::seconds realTime { 180 };
    WhileWorking whileWorking { WhileWorking::Tick };
};

// Runs frames (frame()) until done() holds, for tests of work on worker threads (downloads, file
// copies, encoding, decoding). Such work is waited for, not slept for: while some is pending and
// nothing it posted waits for the main thread, the next frame waits on the dispatcher until a
// worker posts or finishes (in short slices, for workers that need frames to go on), so a loaded
// machine makes the test slower, never wrong. Returns whether done() came to hold.
bool Settle(Runtime& runtime, const std::function<void()>& frame, const std::function<bool()>& done,
    SettleLimits limits = {});

// The same for a dispatcher without a runtime: drains it, as frames would, until done() holds;
// false once no background work is left that could make it hold, or after limit (a hang).
bool DrainUntil(MainThreadDispatcher& dispatcher, const std::function<bool()>& done,
    std::chrono::milliseconds limit = std::chrono::seconds(180));

} // namespace wp::test
