#include "engine/core/EventLog.h"

#include <algorithm>

namespace wp {

void EventLog::Emit(const std::string& kind, nlohmann::json fields)
{
    std::lock_guard lock(_mutex);
    nlohmann::json e = nlohmann::json::object();
    e["n"] = _first + static_cast<int64_t>(_events.size());
    e["kind"] = kind;
    if (fields.is_object())
        for (auto& [k, v] : fields.items())
            e[k] = v;
    // Invalid UTF-8 in a field is replaced rather than thrown on: an event is never lost to it.
    _events.push_back({ kind, e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) });
    _bytes += Cost(_events.back());
    while (_bytes > _budget && _events.size() > 1) {
        _bytes -= Cost(_events.front());
        _events.pop_front();
        ++_first;
    }
}

std::vector<nlohmann::json> EventLog::Since(int64_t since) const
{
    std::lock_guard lock(_mutex);
    std::vector<nlohmann::json> out;
    for (size_t i = static_cast<size_t>(std::max<int64_t>(since - _first, 0)); i < _events.size(); ++i)
        out.push_back(nlohmann::json::parse(_events[i].text));
    return out;
}

std::vector<nlohmann::json> EventLog::OfKind(const std::string& kind, int64_t since) const
{
    std::lock_guard lock(_mutex);
    std::vector<nlohmann::json> out;
    for (size_t i = static_cast<size_t>(std::max<int64_t>(since - _first, 0)); i < _events.size(); ++i)
        if (_events[i].kind == kind)
            out.push_back(nlohmann::json::parse(_events[i].text));
    return out;
}

int64_t EventLog::Next() const
{
    std::lock_guard lock(_mutex);
    return _first + static_cast<int64_t>(_events.size());
}

size_t EventLog::KeptBytes() const
{
    std::lock_guard lock(_mutex);
    return _bytes;
}

} // namespace wp
