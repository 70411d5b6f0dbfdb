#pragma once
#include "engine/core/Mutex.h"
#include "engine/core/SpillingLog.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wp {

// What the app did that a person would notice (sounds, ads, toasts, requests, ...), in order.
// Services append here; the automation `events` command and tests read it. Events are kept as
// their JSON text (a parsed object costs several times as much); memory holds the newest within
// a byte budget and the older ones go to a spill file (SpillingLog), so a long session stays
// small and `Since` still answers every event from any number on.
class EventLog {
public:
    // About 8,000 events of a usual size in memory: a test polling recent events never reads the file.
    static constexpr size_t kDefaultBudget = 1024 * 1024;

    // spillFolder: where the spill file is made (empty: the system's temporary folder).
    explicit EventLog(size_t budgetBytes = kDefaultBudget, std::filesystem::path spillFolder = {})
        : _events(budgetBytes, std::move(spillFolder))
    {
    }

    // fields: an object of the event's own fields (AUTOMATION.md); "n" and "kind" are added.
    void Emit(const std::string& kind, nlohmann::json fields = nlohmann::json::object());
    // Every event with n >= since, in order; next (when given) is Next() as of the same moment,
    // so a reader asking from it next time misses nothing emitted in between.
    std::vector<nlohmann::json> Since(int64_t since, int64_t* next = nullptr) const;
    std::vector<nlohmann::json> OfKind(const std::string& kind, int64_t since = 0) const;
    int64_t Next() const;
    // What the events kept in memory take (their texts, bookkeeping, the spill index): the budget
    // at most, unless the spill file could not be written.
    size_t KeptBytes() const;
    // How many of the events are in the spill file.
    int64_t Spilled() const;

private:
    mutable Mutex _mutex;
    SpillingLog _events WP_GUARDED_BY(_mutex);
};

} // namespace wp
