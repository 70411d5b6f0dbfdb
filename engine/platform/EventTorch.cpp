/*
 * Drives the torch first, then records the new state and emits the event.
 */
#include "engine/platform/EventTorch.h"

namespace wp {

Expected<void> EventTorch::Switch(bool on)
{
    if (!_hasTorch)
        return Unexpected("this device has no torch");
    WP_TRY(Drive(on));
    _on = on;
    _events.Emit("torch", { { "on", on } });
    return {};
}

} // namespace wp
