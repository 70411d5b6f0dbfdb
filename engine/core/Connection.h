#pragma once
#include <cstdint>
#include <memory>

namespace wp {

namespace detail {
    // What a connection needs from the list it was made on.
    class SignalCore {
    public:
        virtual ~SignalCore() = default;
        virtual void Remove(uint64_t id) = 0;
        virtual bool Has(uint64_t id) const = 0;
    };
}

// One handler on a signal, owned by whoever connected it: destroying (or reassigning) the
// connection takes the handler off. It holds the signal weakly, so a signal destroyed first leaves
// a connection that does nothing. Keep it as a member of the object whose `this` the handler uses.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::SignalCore> signal, uint64_t id) : _signal(std::move(signal)), _id(id) { }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept : _signal(std::move(other._signal)), _id(other._id) { other._signal.reset(); }
    Connection& operator=(Connection&& other) noexcept
    {
        if (this != &other) {
            Disconnect();
            _signal = std::move(other._signal);
            _id = other._id;
            other._signal.reset();
        }
        return *this;
    }
    ~Connection() { Disconnect(); }

    void Disconnect()
    {
        if (auto signal = _signal.lock())
            signal->Remove(_id);
        _signal.reset();
    }
    bool Connected() const
    {
        auto signal = _signal.lock();
        return signal && signal->Has(_id);
    }

private:
    std::weak_ptr<detail::SignalCore> _signal;
    uint64_t _id { 0 };
};

} // namespace wp
