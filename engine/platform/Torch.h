#pragma once
#include <string>

namespace wp {

// The phone's flashlight used as a torch.
class Torch {
public:
    virtual ~Torch() = default;
    // Whether the phone has a torch at all (without one, switching does nothing).
    virtual bool HasTorch() const = 0;
    // Switches the torch; false with the reason in *error when the device refused.
    virtual bool Switch(bool on, std::string* error = nullptr) = 0;
};

} // namespace wp
