#pragma once
#include <map>
#include <string>

namespace wp {

// One impression's revenue, as ad managers report it for attribution.
struct AdRevenueReport {
    std::string network {};          // the network that served the ad
    std::string mediationNetwork {}; // the attribution service's code for the mediation platform
    double revenue { 0 };
    std::string currency { "USD" };
    std::map<std::string, std::string> parameters {};
};

// Install attribution: named events without values and ad revenue reports. The desktop build
// keeps them as JSON lines in the data folder (JsonLinesAttribution).
class AttributionService {
public:
    virtual ~AttributionService() = default;
    // False when the event could not be recorded, with the reason in error when given.
    virtual bool SendEvent(const std::string& name, const std::map<std::string, std::string>& values,
        std::string* error = nullptr) = 0;
    virtual bool LogAdRevenue(const AdRevenueReport& report, std::string* error = nullptr) = 0;
};

} // namespace wp
