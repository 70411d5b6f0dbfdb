/*
 * Switches the torch through Drive, and updates the state and emits the event only after Drive
 * succeeds.
 */
#include "engine/platform/EventTorch.h"

namespace wp {

bool EventTorch::Switch(bool on, std::string* error)
{
    if (!_hasTorch) {
        if (error)
            *error = "this device has no torch";
        return false;
    }
    if (!Drive(on, error))
        return false;
    _on = on;
    _events.Emit("torch", { { "on", on } });
    return true;
}

} // namespace wp
