#pragma once

namespace wp {

// How the device reaches the internet, in the phone's three values.
enum class NetworkReachability { NotReachable = 0, ViaCarrierData = 1, ViaLocalArea = 2 };

// The device's internet reachability. Status() answers from a cached value that the platform
// keeps up to date on its own, so it is cheap enough to ask every frame and never blocks on the
// network.
class Reachability {
public:
    virtual ~Reachability() = default;
    virtual NetworkReachability Status() const = 0;
};

// True unless the device is not reachable at all.
inline bool HasInternet(const Reachability* reachability)
{
    return !reachability || reachability->Status() != NetworkReachability::NotReachable;
}

} // namespace wp
