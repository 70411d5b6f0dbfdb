/*
 * Implements how routines wait, stop and free their frames. A wait records its condition in the
 * RoutineState, where the runtime checks it each frame before resuming the body. Stopping resumes
 * the body with cancelling set, so that its wait throws RoutineCancelled and the locals unwind.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace wp {

void Routine::promise_type::unhandled_exception()
{
    try {
        // Rethrows the exception in flight so that the handlers can sort it by type.
        throw;
    } catch (const RoutineCancelled&) {
        // A stopped routine unwinding: nothing to report.
    } catch (const std::exception& e) {
        Log::Error("Routine stopped by an error: {}", e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown error");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept
{
    if (this != &o) {
        if (_handle)
            _handle.destroy();
        _handle = o._handle;
        o._handle = {};
    }
    return *this;
}

Routine::~Routine()
{
    if (_handle)
        _handle.destroy();
}

bool RoutineHandle::IsRunning() const
{
    auto s = _state.lock();
    return s && !s->done && !s->stopped;
}

void RoutineHandle::Stop()
{
    auto s = _state.lock();
    if (!s || s->done || s->stopped)
        return;
    s->stopped = true;
    // A routine that stops itself is still executing here; whoever resumed it finishes it once the
    // resume returns.
    if (!s->running)
        FinishStoppedRoutine(*s);
}

void RoutineHandle::await_resume() const
{
    if (_awaiting && _awaiting->cancelling)
        throw RoutineCancelled {};
}

void FinishStoppedRoutine(RoutineState& s)
{
    if (!s.handle)
        return;
    s.stopped = true;
    s.cancelling = true;
    s.predicate = nullptr;
    // A body that catches everything could wait again; each further wait throws again.
    for (int i = 0; i < 8 && !s.handle.done(); ++i) {
        s.running = true;
        s.handle.resume();
        s.running = false;
    }
    s.handle.destroy();
    s.handle = {};
    s.done = true;
}

void RoutineHandle::await_suspend(Routine::Handle h) const
{
    if (auto me = h.promise().state.lock())
        _awaiting = me.get();
    // Not a co_await operand, so the predicate may own a weak reference.
    auto other = _state;
    WaitAwaiter wait { WaitKind::Predicate, 0, new std::function<bool()>([other] {
        auto s = other.lock();
        // An expired state counts as ended, so the waiting routine goes on.
        return !s || s->done || s->stopped;
    }) };
    wait.await_suspend(h);
}

void WaitAwaiter::await_suspend(Routine::Handle h) const
{
    // Takes ownership before the early return, so the predicate is freed on that path as well.
    std::unique_ptr<std::function<bool()>> owned(predicate);
    auto s = h.promise().state.lock();
    if (!s)
        return;
    state = s.get();
    auto& rt = Runtime::Current();
    const auto& t = rt.GetTime();
    s->wait = kind;
    s->waitFrame = t.frameCount;
    s->predicate = owned ? std::move(*owned) : std::function<bool()> {};
    // Stored as an absolute time: waiting 0.5 from time 12 gives 12.5.
    if (kind == WaitKind::GameTime)
        s->until = t.time + seconds;
    else if (kind == WaitKind::RealTime)
        s->until = t.unscaledTime + seconds;
}

} // namespace wp
