/*
 * Reports whether the app's cloud services are in place, by looking up the analytics and remote
 * configuration services in the shared container. The answer travels through the dispatcher, and
 * DependencyStatusName turns it into text.
 */
#include "engine/platform/CloudServices.h"

#include "engine/platform/AnalyticsService.h"
#include "engine/platform/RemoteConfigService.h"

namespace wp {

const char* DependencyStatusName(DependencyStatus status)
{
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "UnavailableOther";
}

CloudServices::CloudServices(const Services& services, MainThreadDispatcher& dispatcher)
    : _services(services)
    , _dispatcher(dispatcher)
{
}

void CloudServices::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done)
{
    // Judged when the answer is delivered, as a real check would finish later than it began.
    const Services* services = &_services;
    // Captures the container's address instead of this, so the posted check does not need this
    // object any more, but the container must still exist when it runs. An empty callback is
    // accepted and simply not called.
    _dispatcher.Post([services, done = std::move(done)] {
        const bool ready = services->Find<AnalyticsService>() && services->Find<RemoteConfigService>();
        if (done)
            done(ready ? DependencyStatus::Available : DependencyStatus::UnavailableMissing);
    });
}

} // namespace wp
