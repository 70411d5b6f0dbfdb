#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wp {

// What the app did that a person would notice (sounds, ads, toasts, requests, ...), in order.
// Services append here; the automation `events` command and tests read it. Events are kept as
// their JSON text (a parsed object costs several times as much) and only the newest within a
// byte budget: a long session would otherwise grow by every tap and sound. The oldest go first;
// numbers are never reused, so `Since` with an old number starts at the oldest one kept.
class EventLog {
public:
    // About 8,000 events of a usual size: hours of use.
    static constexpr size_t kDefaultBudget = 1024 * 1024;

    explicit EventLog(size_t budgetBytes = kDefaultBudget) : _budget(budgetBytes) { }

    // fields: an object of the event's own fields (AUTOMATION.md); "n" and "kind" are added.
    void Emit(const std::string& kind, nlohmann::json fields = nlohmann::json::object());
    std::vector<nlohmann::json> Since(int64_t since) const;
    std::vector<nlohmann::json> OfKind(const std::string& kind, int64_t since = 0) const;
    int64_t Next() const;
    // What the kept events take (their texts and bookkeeping), at most the budget.
    size_t KeptBytes() const;

private:
    struct Kept {
        std::string kind;
        std::string text;
    };
    static size_t Cost(const Kept& e) { return sizeof(Kept) + e.kind.size() + e.text.size(); }

    mutable std::mutex _mutex;
    std::deque<Kept> _events;
    int64_t _first { 0 }; // the number of _events.front()
    size_t _bytes { 0 };
    size_t _budget;
};

} // namespace wp
