/*
 * Keeps a list of planned calls, at most one per caller, and turns it to and from JSON in one
 * file. Load fills the plan through Set and AddMissed, so their rules against duplicates hold for
 * the file's content too, and Save writes the three lists back under the keys Load reads. Set,
 * Remove and TakeDue change memory only, so a caller has to Save afterwards for the change to
 * outlast the run.
 */
#include "engine/platform/CallAlarmPlan.h"

#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace wp {

namespace {

nlohmann::json ToJson(const CallAlarm& a)
{
    return { { "caller", a.caller }, { "name", a.name }, { "time", a.time.ToIso() }, { "title", a.title },
        { "answer", a.answer }, { "decline", a.decline }, { "picture", a.picture } };
}

// Throws on an entry that is not a call (caught by Load, which sets the file aside).
CallAlarm FromJson(const nlohmann::json& e)
{
    // An absent or wrongly typed field throws by itself, but Parse reports a bad time as an empty
    // result, hence the explicit throw.
    auto time = DateTime::Parse(e.at("time").get<std::string>());
    if (!time)
        throw std::runtime_error("a call without a valid time");
    CallAlarm a;
    a.caller = e.at("caller").get<int>();
    a.time = *time;
    // Time and caller are required; an absent text just becomes empty.
    a.name = e.value("name", std::string());
    a.title = e.value("title", std::string());
    a.answer = e.value("answer", std::string());
    a.decline = e.value("decline", std::string());
    a.picture = e.value("picture", std::string());
    return a;
}

bool Earlier(const CallAlarm& a, const CallAlarm& b) { return a.time < b.time; }

} // namespace

CallAlarmPlan CallAlarmPlan::Load(const std::filesystem::path& file)
{
    CallAlarmPlan plan;
    auto text = FileStore::Read(file);
    if (!text)
        return plan;
    try {
        auto json = nlohmann::json::parse(*text);
        // If a caller appears twice, the later entry wins.
        for (auto& e : json.at("calls"))
            plan.Set(FromJson(e));
        for (auto& e : json.value("atNextStart", nlohmann::json::array()))
            plan.atNextStart.push_back(FromJson(e));
        for (auto& c : json.value("missed", nlohmann::json::array()))
            plan.AddMissed(c.get<int>());
    } catch (const std::exception& e) {
        // Kept for a person to look at; the next save starts a fresh file.
        const auto aside = std::filesystem::path(file.string() + ".damaged");
        if (auto kept = FileStore::Rename(file, aside))
            Log::Error("The call plan {} cannot be read ({}): kept as {}, starting from an empty plan", file.string(),
                e.what(), aside.string());
        else
            Log::Error("The call plan {} cannot be read ({}) nor set aside ({}): starting from an empty plan",
                file.string(), e.what(), kept.error());
        // A new plan rather than the half-filled one: a single bad entry also discards the calls
        // read before it.
        return {};
    }
    return plan;
}

Expected<void> CallAlarmPlan::Save(const std::filesystem::path& file) const
{
    nlohmann::json calls = nlohmann::json::array();
    for (auto& a : _entries)
        calls.push_back(ToJson(a));
    nlohmann::json later = nlohmann::json::array();
    for (auto& a : atNextStart)
        later.push_back(ToJson(a));
    nlohmann::json json { { "calls", calls }, { "atNextStart", later }, { "missed", missed } };
    return FileStore::WriteAtomically(file, json.dump(1));
}

void CallAlarmPlan::Set(const CallAlarm& alarm)
{
    // Removing first keeps one entry per caller. The new one goes to the end, so the list is not
    // sorted by time.
    Remove(alarm.caller);
    _entries.push_back(alarm);
}

bool CallAlarmPlan::Remove(int caller)
{
    return std::erase_if(_entries, [caller](const CallAlarm& a) { return a.caller == caller; }) > 0;
}

// The pointer leads into the entry list, so use it before the next Set, Remove or TakeDue.
const CallAlarm* CallAlarmPlan::Find(int caller) const
{
    auto it = std::find_if(_entries.begin(), _entries.end(), [caller](const CallAlarm& a) { return a.caller == caller; });
    return it == _entries.end() ? nullptr : &*it;
}

const CallAlarm* CallAlarmPlan::Next() const
{
    auto it = std::min_element(_entries.begin(), _entries.end(), Earlier);
    return it == _entries.end() ? nullptr : &*it;
}

std::vector<CallAlarm> CallAlarmPlan::TakeDue(const DateTime& now, double windowSeconds)
{
    const int64_t nowTicks = now.Ticks();
    // Both ends of the window count as due. With 600 seconds at 12:00:00, a call for 11:50:00 is
    // returned, one for 11:49:59 is dropped and one for 12:00:01 stays planned.
    const int64_t oldest = nowTicks - static_cast<int64_t>(windowSeconds * DateTime::TicksPerSecond);
    std::vector<CallAlarm> due, kept;
    for (auto& a : _entries) {
        const int64_t t = a.time.Ticks();
        if (t > nowTicks)
            kept.push_back(std::move(a));
        else if (t >= oldest)
            due.push_back(std::move(a));
        else
            Log::Info("The call of {} planned for {} is dropped: it fell due while nothing could ring it", a.name,
                a.time.ToIso());
    }
    // The loop has moved entries out of the old list, so it is replaced as a whole.
    _entries = std::move(kept);
    std::sort(due.begin(), due.end(), Earlier);
    return due;
}

void CallAlarmPlan::AddMissed(int caller)
{
    if (std::find(missed.begin(), missed.end(), caller) == missed.end())
        missed.push_back(caller);
}

bool CallAlarmPlan::RemoveMissed(int caller) { return std::erase(missed, caller) > 0; }

} // namespace wp
