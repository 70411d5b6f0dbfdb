#pragma once
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wp {

// What the app did that a person would notice (sounds, ads, toasts, requests, ...), in order.
// Services append here; the automation `events` command and tests read it.
class EventLog {
public:
    // fields: an object of the event's own fields (AUTOMATION.md); "n" and "kind" are added.
    void Emit(const std::string& kind, nlohmann::json fields = nlohmann::json::object());
    std::vector<nlohmann::json> Since(int64_t since) const;
    std::vector<nlohmann::json> OfKind(const std::string& kind, int64_t since = 0) const;
    int64_t Next() const;

private:
    mutable std::mutex _mutex;
    std::vector<nlohmann::json> _events;
};

} // namespace wp
