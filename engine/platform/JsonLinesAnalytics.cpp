#include "engine/platform/JsonLinesAnalytics.h"

#include "engine/core/Runtime.h"

namespace wp {

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, EventLog& events, Clock clock)
    : _file(std::move(file))
    , _events(events)
    , _clock(std::move(clock))
{
}

bool JsonLinesAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters,
    std::string* error)
{
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (auto& p : parameters) {
        if (auto* text = std::get_if<std::string>(&p.value))
            params[p.name] = *text;
        else
            params[p.name] = std::get<double>(p.value);
    }
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    const DateTime now = _clock ? _clock() : (Runtime::HasCurrent() ? Runtime::Current().Now() : DateTime {});
    record["time"] = now.ToIso();
    record["name"] = name;
    record["params"] = params;

    const auto line = _file.Append(record);
    // The event log shows what the app asked for even when the disk refused the line; the text
    // it holds is the sanitised form that was (or would have been) written.
    nlohmann::json shown = nlohmann::json::parse(
        record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    _events.Emit("analytics", { { "name", shown["name"] }, { "params", shown["params"] } });
    if (!line) {
        if (error)
            *error = line.error();
        return false;
    }
    return true;
}

} // namespace wp
