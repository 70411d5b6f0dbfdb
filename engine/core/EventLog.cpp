#include "engine/core/EventLog.h"

#include "engine/core/Log.h"

namespace wp {

void EventLog::Emit(const std::string& kind, nlohmann::json fields)
{
    MutexLock lock(_mutex);
    nlohmann::json e = nlohmann::json::object();
    e["n"] = _events.Next();
    e["kind"] = kind;
    if (fields.is_object())
        for (auto& [k, v] : fields.items())
            e[k] = v;
    // Invalid UTF-8 in a field is replaced rather than thrown on: an event is never lost to it.
    if (auto error = _events.Append(e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
        Log::Warning("Event log: {}; older events stay in memory", *error);
}

std::vector<nlohmann::json> EventLog::Since(int64_t since, int64_t* next) const
{
    MutexLock lock(_mutex);
    std::vector<nlohmann::json> out;
    _events.Visit(since, [&](int64_t, const std::string& text) {
        out.push_back(nlohmann::json::parse(text));
        return true;
    });
    if (next)
        *next = _events.Next();
    return out;
}

std::vector<nlohmann::json> EventLog::OfKind(const std::string& kind, int64_t since) const
{
    MutexLock lock(_mutex);
    // Every event of that kind has this text at its top level: the others are passed over unparsed.
    const std::string key = "\"kind\":" + nlohmann::json(kind).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::vector<nlohmann::json> out;
    _events.Visit(since, [&](int64_t, const std::string& text) {
        if (text.find(key) != std::string::npos) {
            auto e = nlohmann::json::parse(text);
            if (e["kind"] == kind)
                out.push_back(std::move(e));
        }
        return true;
    });
    return out;
}

int64_t EventLog::Next() const
{
    MutexLock lock(_mutex);
    return _events.Next();
}

size_t EventLog::KeptBytes() const
{
    MutexLock lock(_mutex);
    return _events.MemoryBytes();
}

int64_t EventLog::Spilled() const
{
    MutexLock lock(_mutex);
    return _events.Spilled();
}

} // namespace wp
