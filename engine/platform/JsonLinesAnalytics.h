#pragma once
#include "engine/core/DateTime.h"
#include "engine/core/EventLog.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/JsonLinesFile.h"

#include <functional>

namespace wp {

// Analytics kept on the device: every event becomes one line
//     {"time":"2026-01-01T09:30:00","name":"inter_ad","params":{"placement":"...","error":""}}
// in the given file (normally "analytics.jsonl" in the data folder), and an `analytics` event
// (name, params) in the event log. Parameters keep their order; numbers stay numbers.
class JsonLinesAnalytics : public AnalyticsService {
public:
    using Clock = std::function<DateTime()>;

    // clock gives the wall-clock time written with each line; without one the current runtime's
    // clock is used.
    JsonLinesAnalytics(std::filesystem::path file, EventLog& events, Clock clock = {});

    bool LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters,
        std::string* error = nullptr) override;

    const std::filesystem::path& FilePath() const { return _file.FilePath(); }

private:
    JsonLinesFile _file;
    EventLog& _events;
    Clock _clock;
};

} // namespace wp
