#pragma once
#include "engine/core/DateTime.h"
#include "engine/core/EventLog.h"
#include "engine/platform/AttributionService.h"
#include "engine/platform/JsonLinesFile.h"

#include <functional>

namespace wp {

// Attribution kept on the device: events and revenue reports become lines of the given file
// (normally "attribution.jsonl" in the data folder) and `attribution` events in the event log.
//     {"time":...,"name":"af_inters_displayed","params":{}}
//     {"time":...,"name":"ad_revenue","params":{...},"revenue":0.0012,"currency":"USD",
//      "network":"HouseAds","mediation_network":"..."}
// A revenue report is named RevenueEventName.
class JsonLinesAttribution : public AttributionService {
public:
    using Clock = std::function<DateTime()>;
    static constexpr const char* RevenueEventName = "ad_revenue";

    // clock gives the wall-clock time written with each line; without one the current runtime's
    // clock is used.
    JsonLinesAttribution(std::filesystem::path file, EventLog& events, Clock clock = {});

    bool SendEvent(const std::string& name, const std::map<std::string, std::string>& values,
        std::string* error = nullptr) override;
    bool LogAdRevenue(const AdRevenueReport& report, std::string* error = nullptr) override;

    const std::filesystem::path& FilePath() const { return _file.FilePath(); }

private:
    bool Record(nlohmann::ordered_json record, std::string* error);

    JsonLinesFile _file;
    EventLog& _events;
    Clock _clock;
};

} // namespace wp
