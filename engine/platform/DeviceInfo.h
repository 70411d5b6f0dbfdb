#pragma once
#include <string>

namespace wp {

// The phone's unique device identifier, as the platform reports it. The same device always gives
// the same text; another device gives another one.
class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    virtual std::string DeviceUniqueIdentifier() = 0;
};

} // namespace wp
