#pragma once
#include "engine/core/Connection.h"
#include "engine/core/Signal.h"

#include <functional>
#include <utility>

namespace wp {

// A widget event (a button's click, a slider's value change). Listeners run in the order they
// were added. AddListener returns the Connection that owns the listener: keep it where the
// listener's `this` lives (a member, or Component::Own). A listener added while the event runs
// is called from the next invocation on; one removed while it runs is not called again.
template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    Connection AddListener(Listener listener) { return _signal.Connect(std::move(listener)); }
    void RemoveAllListeners() { _signal.DisconnectAll(); }
    size_t ListenerCount() const { return _signal.Count(); }

    void Invoke(Args... args) const { _signal.Emit(args...); }

private:
    Signal<Args...> _signal;
};

} // namespace wp
