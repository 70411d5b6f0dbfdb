/*
 * Keeps events in memory in the order they were emitted, under one mutex. Each event's number is
 * its index, so readers can start from any point, and they get copies.
 */
#include "engine/core/EventLog.h"

namespace wp {

void EventLog::Emit(const std::string& kind, nlohmann::json fields)
{
    MutexLock lock(_mutex);
    nlohmann::json e = nlohmann::json::object();
    e["n"] = static_cast<int64_t>(_events.size());
    e["kind"] = kind;
    if (fields.is_object())
        for (auto& [k, v] : fields.items())
            e[k] = v;
    _events.push_back(std::move(e));
}

std::vector<nlohmann::json> EventLog::Since(int64_t since) const
{
    MutexLock lock(_mutex);
    std::vector<nlohmann::json> out;
    // A negative start reads from the beginning; one past the end gives an empty list.
    for (size_t i = since < 0 ? 0 : static_cast<size_t>(since); i < _events.size(); ++i)
        out.push_back(_events[i]);
    return out;
}

std::vector<nlohmann::json> EventLog::OfKind(const std::string& kind, int64_t since) const
{
    MutexLock lock(_mutex);
    std::vector<nlohmann::json> out;
    for (size_t i = since < 0 ? 0 : static_cast<size_t>(since); i < _events.size(); ++i)
        if (_events[i]["kind"] == kind)
            out.push_back(_events[i]);
    return out;
}

// The number the next event will get: if this returns 5, a later Since(5) gives just what was
// emitted in between.
int64_t EventLog::Next() const
{
    MutexLock lock(_mutex);
    return static_cast<int64_t>(_events.size());
}

} // namespace wp
