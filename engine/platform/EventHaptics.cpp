/*
 * Emits the haptic event first, then calls the overridable Vibrate.
 */
#include "engine/platform/EventHaptics.h"

namespace wp {

void EventHaptics::Play(const std::string& kind, int milliseconds)
{
    _events.Emit("haptic", { { "type", kind } });
    Vibrate(milliseconds);
}

} // namespace wp
