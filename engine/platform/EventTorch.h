#pragma once
#include "engine/core/EventLog.h"
#include "engine/platform/Torch.h"

namespace wp {

// A torch that a person watching the event log notices: every switch the device took emits a
// `torch` event with `on`. Without a device it does nothing. Backends with a real torch derive
// from it and drive the device in Drive; the scripted phone's torch always works.
class EventTorch : public Torch {
public:
    explicit EventTorch(EventLog& events, bool hasTorch = true) : _events(events), _hasTorch(hasTorch) { }

    bool HasTorch() const override { return _hasTorch; }
    Expected<void> Switch(bool on) override;
    bool IsOn() const { return _on; }

protected:
    virtual Expected<void> Drive(bool /*on*/) { return {}; }
    void SetHasTorch(bool hasTorch) { _hasTorch = hasTorch; }

private:
    EventLog& _events;
    bool _hasTorch;
    bool _on { false };
};

} // namespace wp
