#pragma once
#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>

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

// Thrown into a stopped routine at its wait so that its body unwinds the normal way.
struct RoutineCancelled { };

struct RoutineState {
    Routine::Handle handle {};
    bool cancelling { false }; // the next resume unwinds the body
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
    void await_resume() const;

private:
    std::weak_ptr<RoutineState> _state;
    mutable RoutineState* _awaiting { nullptr };
};

// Ends a stopped routine: resumes it once with its wait throwing RoutineCancelled, so locals and
// the temporaries of the pending co_await are destroyed by ordinary unwinding, then frees the
// frame. (Destroying a frame suspended inside a co_await expression lets GCC 12 destroy that
// expression's temporaries twice.)
void FinishStoppedRoutine(RoutineState& state);

struct WaitAwaiter {
    WaitKind kind;
    double seconds { 0 };
    std::function<bool()>* predicate { nullptr }; // handed over to the routine in await_suspend
    mutable RoutineState* state { nullptr };
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const
    {
        if (state && state->cancelling)
            throw RoutineCancelled {};
    }
};

inline WaitAwaiter WaitSeconds(double s) { return { WaitKind::GameTime, s }; }
inline WaitAwaiter WaitSecondsRealtime(double s) { return { WaitKind::RealTime, s }; }
inline WaitAwaiter NextFrame() { return { WaitKind::NextFrame }; }
// The predicate may capture only trivially destructible things (pointers, references to the
// routine's locals, numbers): GCC 12 destroys a lambda temporary of a co_await operand twice, which
// would release a captured shared_ptr or string twice. Keep such state in a local of the routine
// and capture it by reference.
template <typename F>
WaitAwaiter WaitUntil(F&& p)
{
    static_assert(std::is_trivially_destructible_v<std::decay_t<F>>,
        "capture only pointers, references or numbers in a wait predicate");
    return { WaitKind::Predicate, 0, new std::function<bool()>(std::forward<F>(p)) };
}
template <typename F>
WaitAwaiter WaitWhile(F&& p)
{
    static_assert(std::is_trivially_destructible_v<std::decay_t<F>>,
        "capture only pointers, references or numbers in a wait predicate");
    return { WaitKind::Predicate, 0, new std::function<bool()>([p] { return !p(); }) };
}

} // namespace wp
