#pragma once
#include "engine/core/Expected.h"

namespace wp {

// The phone's flashlight used as a torch.
class Torch {
public:
    virtual ~Torch() = default;
    // Whether the phone has a torch at all (without one, switching does nothing).
    virtual bool HasTorch() const = 0;
    // Switches the torch, or says why the device refused.
    virtual Expected<void> Switch(bool on) = 0;
};

} // namespace wp
