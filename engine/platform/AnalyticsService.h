#pragma once
#include <string>
#include <variant>
#include <vector>

namespace wp {

// One named value of an analytics event: a text or a number.
struct AnalyticsParameter {
    std::string name {};
    std::variant<std::string, double> value {};
};

// Where the app's usage events go. The desktop build keeps them as JSON lines in the data folder
// (JsonLinesAnalytics); a phone build puts its analytics SDK behind this.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // False when the event could not be recorded, with the reason in error when given.
    virtual bool LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters,
        std::string* error = nullptr) = 0;
};

} // namespace wp
