#pragma once
#include "engine/core/EventLog.h"
#include "engine/platform/Haptics.h"

namespace wp {

// Haptics that a person watching the event log notices: every Play emits a `haptic` event with
// `type` = the kind id. Backends with a real vibration device derive from it and add the
// vibration in Vibrate (the window backend rumbles a controller or haptic device where one exists).
class EventHaptics : public Haptics {
public:
    explicit EventHaptics(EventLog& events) : _events(events) { }

    void Play(const std::string& kind, int milliseconds = DefaultMilliseconds) override;

protected:
    // No device here.
    virtual void Vibrate(int /*milliseconds*/) { }

private:
    EventLog& _events;
};

} // namespace wp
