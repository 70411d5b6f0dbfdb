#pragma once
#include "engine/core/Mutex.h"

#include <cstdint>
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
    mutable Mutex _mutex;
    std::vector<nlohmann::json> _events WP_GUARDED_BY(_mutex);
};

} // namespace wp
