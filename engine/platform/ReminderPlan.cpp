/*
 * Holds planned reminders in memory and converts them to and from a JSON file. Add, Remove and
 * TakeDue change only the object, so a caller must call Save for a change to outlive it. Entries
 * stay in the order they were added; TakeDue and Next work out the time order when asked.
 */
#include "engine/platform/ReminderPlan.h"

#include "engine/core/DurableWriter.h"
#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace wp {

ReminderPlan ReminderPlan::Load(const std::filesystem::path& file)
{
    ReminderPlan plan;
    auto text = FileStore::Read(file);
    if (!text)
        return plan;
    // A field of the wrong type throws just as malformed JSON does, so both end in the catch
    // below, which gives up the whole plan rather than returning the part already read.
    try {
        auto json = nlohmann::json::parse(*text);
        plan._nextId = json.value("nextId", 1);
        for (auto& e : json.value("reminders", nlohmann::json::array())) {
            // A reminder whose time cannot be parsed is skipped alone; the rest still load.
            auto time = DateTime::Parse(e.value("time", std::string()));
            if (!time)
                continue;
            Entry entry;
            entry.id = e.value("id", 0);
            auto& n = entry.notification;
            n.title = e.value("title", std::string());
            n.body = e.value("body", std::string());
            n.channel = e.value("channel", std::string());
            n.smallIcon = e.value("smallIcon", std::string());
            n.largeIcon = e.value("largeIcon", std::string());
            n.badge = e.value("badge", -1);
            n.time = *time;
            // Keeps new ids above every loaded one even if the stored counter lags: with nextId 3
            // and an entry of id 7, the next Add gives 8.
            plan._nextId = std::max(plan._nextId, entry.id + 1);
            plan._entries.push_back(std::move(entry));
        }
        for (auto& id : json.value("shown", nlohmann::json::array()))
            if (id.is_number_unsigned())
                plan.shown.push_back(id.get<unsigned>());
    } catch (const std::exception& e) {
        // Kept for whoever wants to know what was planned; the next save must not destroy it.
        const auto aside = DurableWriter::FreeAsideName(file, ".corrupt");
        if (auto kept = FileStore::Rename(file, aside))
            Log::Error("The reminder plan {} cannot be read ({}): kept as {}, starting from an empty plan", file.string(), e.what(), aside.string());
        else
            Log::Error("The reminder plan {} cannot be read ({}) nor kept aside ({}): starting from an empty plan", file.string(), e.what(), kept.error());
        return {};
    }
    return plan;
}

Expected<void> ReminderPlan::Save(const std::filesystem::path& file) const
{
    nlohmann::json reminders = nlohmann::json::array();
    for (auto& e : _entries) {
        auto& n = e.notification;
        reminders.push_back({ { "id", e.id }, { "time", n.time.ToIso() }, { "title", n.title }, { "body", n.body },
            { "channel", n.channel }, { "smallIcon", n.smallIcon }, { "largeIcon", n.largeIcon }, { "badge", n.badge } });
    }
    nlohmann::json json { { "nextId", _nextId }, { "reminders", reminders }, { "shown", shown } };
    return FileStore::WriteAtomically(file, json.dump(1));
}

// The counter only moves forward, so removing or clearing reminders does not free their ids for
// reuse by this plan.
int ReminderPlan::Add(const ScheduledNotification& notification)
{
    int id = _nextId++;
    _entries.push_back({ id, notification });
    return id;
}

void ReminderPlan::Remove(int id)
{
    std::erase_if(_entries, [id](const Entry& e) { return e.id == id; });
}

// Both ends of the window count as due. At 12:00:00 with a window of 600 seconds, reminders of
// 11:50:00 and 12:00:00 are returned, one of 11:49:59 is dropped and one of 12:00:01 stays
// planned.
std::vector<ReminderPlan::Entry> ReminderPlan::TakeDue(const DateTime& now, double windowSeconds)
{
    std::vector<Entry> due;
    const int64_t nowTicks = now.Ticks();
    const int64_t oldest = nowTicks - static_cast<int64_t>(windowSeconds * DateTime::TicksPerSecond);
    std::vector<Entry> kept;
    for (auto& e : _entries) {
        int64_t t = e.notification.time.Ticks();
        if (t > nowTicks)
            kept.push_back(std::move(e));
        else if (t >= oldest)
            due.push_back(std::move(e));
        else
            Log::Info("Reminder of {} dropped: it fell due while nothing could post it", e.notification.time.ToIso());
    }
    _entries = std::move(kept);
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) { return a.notification.time < b.notification.time; });
    return due;
}

// Null for an empty plan. The pointer leads into _entries, so it must not be used after a call
// that changes the plan.
const ReminderPlan::Entry* ReminderPlan::Next() const
{
    auto it = std::min_element(_entries.begin(), _entries.end(),
        [](const Entry& a, const Entry& b) { return a.notification.time < b.notification.time; });
    return it == _entries.end() ? nullptr : &*it;
}

} // namespace wp
