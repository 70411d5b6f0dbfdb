#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace wp {

void Routine::promise_type::unhandled_exception()
{
    try {
        throw;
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
    if (!s->running && s->handle) {
        s->handle.destroy();
        s->handle = {};
        s->done = true;
    }
}

void RoutineHandle::await_suspend(Routine::Handle h) const
{
    auto other = _state;
    WaitAwaiter { WaitKind::Predicate, 0, [other] {
                     auto s = other.lock();
                     return !s || s->done || s->stopped;
                 } }
        .await_suspend(h);
}

void WaitAwaiter::await_suspend(Routine::Handle h) const
{
    auto s = h.promise().state.lock();
    if (!s)
        return;
    auto& rt = Runtime::Current();
    const auto& t = rt.GetTime();
    s->wait = kind;
    s->waitFrame = t.frameCount;
    s->predicate = predicate;
    if (kind == WaitKind::GameTime)
        s->until = t.time + seconds;
    else if (kind == WaitKind::RealTime)
        s->until = t.unscaledTime + seconds;
}

} // namespace wp
