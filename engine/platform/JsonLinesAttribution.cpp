/*
 * Builds one JSON record for each attribution event or ad revenue report and passes it to Record,
 * which both public methods share. Record stamps the time, appends the line to the file and then
 * emits the record to the event log, whether or not the disk took it. The returned bool speaks of
 * the file only.
 */
#include "engine/platform/JsonLinesAttribution.h"

#include "engine/core/Runtime.h"

namespace wp {

JsonLinesAttribution::JsonLinesAttribution(std::filesystem::path file, EventLog& events, Clock clock)
    : _file(std::move(file))
    , _events(events)
    , _clock(std::move(clock))
{
}

bool JsonLinesAttribution::SendEvent(const std::string& name, const std::map<std::string, std::string>& values,
    std::string* error)
{
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["name"] = name;
    record["params"] = nlohmann::ordered_json::object();
    for (auto& [k, v] : values)
        record["params"][k] = v;
    return Record(std::move(record), error);
}

bool JsonLinesAttribution::LogAdRevenue(const AdRevenueReport& report, std::string* error)
{
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["name"] = RevenueEventName;
    record["params"] = nlohmann::ordered_json::object();
    for (auto& [k, v] : report.parameters)
        record["params"][k] = v;
    record["revenue"] = report.revenue;
    record["currency"] = report.currency;
    record["network"] = report.network;
    record["mediation_network"] = report.mediationNetwork;
    return Record(std::move(record), error);
}

bool JsonLinesAttribution::Record(nlohmann::ordered_json record, std::string* error)
{
    const DateTime now = _clock ? _clock() : (Runtime::HasCurrent() ? Runtime::Current().Now() : DateTime {});
    // ordered_json keeps insertion order, so time has to be set before the record's fields are
    // copied for it to lead the line.
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["time"] = now.ToIso();
    for (auto& [k, v] : record.items())
        line[k] = v;

    const auto written = _file.Append(line);
    // Dumping with replacement and parsing back gives the event log valid UTF-8. The source is
    // record, not line, so the event carries no time field.
    nlohmann::json shown = nlohmann::json::parse(
        record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    _events.Emit("attribution", shown);
    if (!written) {
        if (error)
            *error = written.error();
        return false;
    }
    return true;
}

} // namespace wp
