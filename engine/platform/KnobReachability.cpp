#include "engine/platform/KnobReachability.h"

#include "engine/platform/Knobs.h"

namespace wp {

KnobReachability::KnobReachability(Knobs& knobs)
{
    Apply(*_status, knobs.GetNumber("internet", 2));
    std::weak_ptr<State> weak = _status;
    knobs.OnChange("internet", [weak](const nlohmann::json& v) {
        if (auto status = weak.lock())
            Apply(*status, v.is_number() ? v.get<double>() : 2);
    });
}

void KnobReachability::Apply(State& status, double value)
{
    // Compared as numbers: converting a huge knob value to int would be undefined.
    status = value > -1 && value < 1 ? NetworkReachability::NotReachable
        : value >= 1 && value < 2    ? NetworkReachability::ViaCarrierData
                                     : NetworkReachability::ViaLocalArea;
}

} // namespace wp
