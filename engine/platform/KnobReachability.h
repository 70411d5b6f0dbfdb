#pragma once
#include "engine/platform/Reachability.h"

#include <atomic>

namespace wp {

class Knobs;

// The scripted phone's reachability: the `internet` knob (0, 1 or 2; default 2), followed as it
// changes. Values outside 0..2 count as a local area network.
class KnobReachability : public Reachability {
public:
    explicit KnobReachability(Knobs& knobs);
    NetworkReachability Status() const override { return _status.load(); }

private:
    void Apply(double value);
    std::atomic<NetworkReachability> _status { NetworkReachability::ViaLocalArea };
};

} // namespace wp
