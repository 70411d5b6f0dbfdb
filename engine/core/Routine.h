#pragma once
#include <coroutine>
#include <functional>
#include <memory>

namespace wp {

class Component;
struct RoutineState;

// A routine is a C++20 coroutine started on a component (Component::StartRoutine). Inside it,
// co_await one of the waits below:
//   co_await WaitSeconds(0.5);          game time (scaled)
//   co_await WaitSecondsRealtime(0.2);  real time (unscaled)
//   co_await NextFrame();               resumes after all Updates of the next frame
//   co_await WaitUntil([&]{ ... });     checked once per frame from the next frame on
//   co_await handle;                    until another routine ends
// Write routines as member functions or lambdas without by-reference captures of locals: the
// body runs across frames.
class Routine {
public:
    struct promise_type {
        std::weak_ptr<RoutineState> state;
        Routine get_return_object() { return Routine { std::coroutine_handle<promise_type>::from_promise(*this) }; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() { }
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit Routine(Handle h) : _handle(h) { }
    Routine(Routine&& o) noexcept : _handle(o._handle) { o._handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release()
    {
        auto h = _handle;
        _handle = {};
        return h;
    }

private:
    Handle _handle;
};

enum class WaitKind { None, NextFrame, GameTime, RealTime, Predicate };

struct RoutineState {
    Routine::Handle handle {};
    std::weak_ptr<Component> owner;
    bool hasOwner { false };
    WaitKind wait { WaitKind::None };
    double until { 0 };
    std::function<bool()> predicate;
    int64_t waitFrame { 0 }; // frame in which the current wait began
    bool running { false };
    bool stopped { false };
    bool done { false };
};

// Stoppable handle to a started routine; safe to use after the routine ended (a no-op then).
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : _state(std::move(s)) { }
    bool IsRunning() const;
    void Stop();

    // Awaiting a handle waits until that routine ends.
    bool await_ready() const { return !IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const { }

private:
    std::weak_ptr<RoutineState> _state;
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds { 0 };
    std::function<bool()> predicate {};
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const { }
};

inline WaitAwaiter WaitSeconds(double s) { return { WaitKind::GameTime, s }; }
inline WaitAwaiter WaitSecondsRealtime(double s) { return { WaitKind::RealTime, s }; }
inline WaitAwaiter NextFrame() { return { WaitKind::NextFrame }; }
inline WaitAwaiter WaitUntil(std::function<bool()> p) { return { WaitKind::Predicate, 0, std::move(p) }; }
inline WaitAwaiter WaitWhile(std::function<bool()> p)
{
    return { WaitKind::Predicate, 0, [p = std::move(p)] { return !p(); } };
}

} // namespace wp
