#pragma once
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Services.h"

#include <functional>

namespace wp {

// The state of the cloud services' dependencies, as their check reports it.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

// "Available", "UnavailableMissing", ...
const char* DependencyStatusName(DependencyStatus status);

// The cloud services' start-up: a dependency check and the default app instance. Here the cloud
// services are our own analytics and remote-configuration services, so their dependencies are in
// place exactly when both are provided; a phone build checks its SDK's components instead.
class CloudServices {
public:
    CloudServices(const Services& services, MainThreadDispatcher& dispatcher);

    // The answer runs on the main thread in a later frame, never inside this call; each call gets
    // its own answer.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // Idempotent.
    void CreateDefaultApp() { _hasDefaultApp = true; }
    bool HasDefaultApp() const { return _hasDefaultApp; }

private:
    const Services& _services;
    MainThreadDispatcher& _dispatcher;
    bool _hasDefaultApp { false };
};

} // namespace wp
