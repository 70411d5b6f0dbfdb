#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace wp {

// A widget event (a button's click, a slider's value change). Listeners run in the order they
// were added; a listener may add or remove listeners while the event runs: the change takes
// effect from the next invocation.
template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = uint32_t;

    ListenerId AddListener(Listener listener)
    {
        ListenerId id = ++_nextId;
        _listeners.push_back({ id, std::move(listener) });
        return id;
    }
    void RemoveListener(ListenerId id)
    {
        std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t ListenerCount() const { return _listeners.size(); }

    void Invoke(Args... args) const
    {
        auto snapshot = _listeners;
        for (auto& e : snapshot)
            if (e.listener)
                e.listener(args...);
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> _listeners;
    ListenerId _nextId { 0 };
};

} // namespace wp
