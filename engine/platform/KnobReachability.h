#pragma once
#include "engine/platform/Reachability.h"

#include <atomic>
#include <memory>

namespace wp {

class Knobs;

// The scripted phone's reachability: the `internet` knob (0, 1 or 2; default 2), followed as it
// changes. Values outside 0..2 count as a local area network. The knobs may outlive it (the
// window replaces it with the desktop's own): a change after it is gone reaches nothing.
class KnobReachability : public Reachability {
public:
    explicit KnobReachability(Knobs& knobs);
    NetworkReachability Status() const override { return _status->load(); }

private:
    using State = std::atomic<NetworkReachability>;
    static void Apply(State& status, double value);
    std::shared_ptr<State> _status { std::make_shared<State>(NetworkReachability::ViaLocalArea) };
};

} // namespace wp
