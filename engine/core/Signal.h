#pragma once
#include "engine/core/Connection.h"
#include "engine/core/Guard.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace wp {

// A list of handlers for one event. Connect returns the Connection that owns the handler.
// Changes during an emission are designed in: a handler connected while the signal runs is called
// from the next emission on; one disconnected while it runs is not called again, not even later
// in the same emission. The signal may be destroyed by one of its own handlers.
template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    Connection Connect(Handler handler)
    {
        uint64_t id = ++_state->nextId;
        _state->entries.push_back({ id, std::make_shared<Handler>(std::move(handler)) });
        return Connection(_state, id);
    }

    void DisconnectAll()
    {
        for (auto& e : _state->entries)
            e.handler.reset();
        _state->Compact();
    }

    size_t Count() const
    {
        size_t n = 0;
        for (auto& e : _state->entries)
            n += e.handler ? 1 : 0;
        return n;
    }

    // A throwing handler stops this emission and the exception goes to the caller.
    void Emit(Args... args) const
    {
        Run([&](const Handler& h) { h(args...); });
    }

    // Each handler runs under its own guard: one that throws is logged with origin and the
    // others still run. For signals the frame itself emits (frame hooks).
    void EmitGuarded(std::string_view origin, Args... args) const
    {
        Run([&](const Handler& h) { RunGuarded(origin, [&] { h(args...); }); });
    }

private:
    struct State final : detail::SignalCore {
        struct Entry {
            uint64_t id;
            std::shared_ptr<Handler> handler; // empty once disconnected
        };
        std::vector<Entry> entries;
        uint64_t nextId { 0 };
        int emitting { 0 };

        void Remove(uint64_t id) override
        {
            for (auto& e : entries)
                if (e.id == id)
                    e.handler.reset();
            Compact();
        }
        bool Has(uint64_t id) const override
        {
            for (auto& e : entries)
                if (e.id == id)
                    return e.handler != nullptr;
            return false;
        }
        void Compact()
        {
            // Indices stay put while an emission walks them.
            if (emitting == 0)
                std::erase_if(entries, [](const Entry& e) { return !e.handler; });
        }
    };

    template <typename Call>
    void Run(Call&& call) const
    {
        std::shared_ptr<State> state = _state; // a handler may destroy this signal
        struct Emitting {
            State& s;
            explicit Emitting(State& state) : s(state) { ++s.emitting; }
            ~Emitting()
            {
                --s.emitting;
                s.Compact();
            }
        } emitting(*state);
        const size_t count = state->entries.size(); // handlers connected from here on wait
        for (size_t i = 0; i < count; ++i) {
            std::shared_ptr<Handler> handler = state->entries[i].handler; // may disconnect itself
            if (handler && *handler)
                call(*handler);
        }
    }

    std::shared_ptr<State> _state { std::make_shared<State>() };
};

} // namespace wp
