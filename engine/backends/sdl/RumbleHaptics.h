#pragma once
#include "engine/backends/sdl/SdlHaptics.h"
#include "engine/platform/EventHaptics.h"

namespace wp {

// The window's haptics: the `haptic` event as everywhere, plus a rumble of the window's haptic
// device or game controller where one is plugged in.
class RumbleHaptics : public EventHaptics {
public:
    RumbleHaptics(EventLog& events, SdlHaptics& device) : EventHaptics(events), _device(device) { }

protected:
    void Vibrate(int milliseconds) override { _device.Rumble(milliseconds); }

private:
    SdlHaptics& _device;
};

} // namespace wp
