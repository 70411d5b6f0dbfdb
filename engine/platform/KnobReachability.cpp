/*
 * Maps the "internet" knob to an atomic status, once at construction and again on each change.
 */
#include "engine/platform/KnobReachability.h"

#include "engine/platform/Knobs.h"

namespace wp {

KnobReachability::KnobReachability(Knobs& knobs)
{
    Apply(knobs.GetNumber("internet", 2));
    // The observer keeps this pointer and Knobs has no way to remove it, so this object must
    // outlive any later Set of the key.
    knobs.OnChange("internet", [this](const nlohmann::json& v) { Apply(v.is_number() ? v.get<double>() : 2); });
}

void KnobReachability::Apply(double value)
{
    // The fraction is dropped before the comparison, so 1.9 counts as 1.
    int v = static_cast<int>(value);
    _status = v == 0 ? NetworkReachability::NotReachable
        : v == 1     ? NetworkReachability::ViaCarrierData
                     : NetworkReachability::ViaLocalArea;
}

} // namespace wp
