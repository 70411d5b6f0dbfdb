/*
 * Keeps a call plan in a file and a copy of it in _plan. Every change goes through Update, which
 * locks, reloads the file, applies the change and saves if the change asks for it. Schedule,
 * Cancel and TakeDue then call PlanChanged with the new copy, after the lock is released.
 */
#include "engine/platform/StoredCallAlarms.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace wp {

// Waits until no one else holds the lock. Each Lock opens the file anew, so a second one for the
// same plan blocks even within this process: a change passed to Update must not call Update again.
StoredCallAlarms::Lock::Lock(const std::filesystem::path& planFile)
{
    const std::string path = planFile.string() + ".lock";
    _fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_fd >= 0)
        ::flock(_fd, LOCK_EX);
}

StoredCallAlarms::Lock::~Lock()
{
    if (_fd >= 0)
        ::close(_fd); // releases the lock
}

StoredCallAlarms::StoredCallAlarms(std::filesystem::path planFile, std::optional<int> answeredAtStart)
    : _planFile(std::move(planFile)), _answeredAtStart(answeredAtStart)
{
    Lock lock(_planFile);
    _plan = CallAlarmPlan::Load(_planFile);
}

bool StoredCallAlarms::Update(const std::function<bool(CallAlarmPlan&)>& change)
{
    bool ok = true;
    {
        Lock lock(_planFile);
        // Starts from the file rather than _plan, so changes saved by another holder of the lock
        // are not overwritten.
        auto plan = CallAlarmPlan::Load(_planFile);
        if (change(plan)) {
            if (auto saved = plan.Save(_planFile); !saved) {
                Log::Error("The call plan cannot be written: {}", saved.error());
                ok = false;
            }
        }
        // The copy is taken even when nothing was changed or the save failed, so _plan can be
        // ahead of the file after an error.
        _plan = std::move(plan);
    }
    return ok;
}

bool StoredCallAlarms::Schedule(const CallAlarm& alarm)
{
    bool ok = Update([&](CallAlarmPlan& plan) {
        plan.Set(alarm);
        plan.RemoveMissed(alarm.caller);
        return true;
    });
    // PlanChanged stands first so that it runs even when the write failed; the result is true only
    // if both succeeded.
    ok = PlanChanged(_plan) && ok;
    Scheduled(alarm);
    return ok;
}

bool StoredCallAlarms::Cancel(int caller)
{
    bool found = false;
    bool ok = Update([&](CallAlarmPlan& plan) { return found = plan.Remove(caller); });
    if (!found)
        return ok;
    ok = PlanChanged(_plan) && ok;
    Cancelled(caller);
    return ok;
}

std::vector<CallAlarm> StoredCallAlarms::TakeDue(const DateTime& now)
{
    std::vector<CallAlarm> due;
    // True only for the first call on this object, which alone handles the calls left for the next
    // start.
    const bool first = !std::exchange(_startTaken, true);
    Update([&](CallAlarmPlan& plan) {
        const size_t before = plan.Entries().size();
        due = plan.TakeDue(now, kLateWindowSeconds);
        const bool changed = plan.Entries().size() != before;
        if (!first || plan.atNextStart.empty())
            return changed;
        // One ring at start, never a burst: the latest call rings, the earlier ones are missed.
        auto later = std::move(plan.atNextStart);
        plan.atNextStart.clear();
        std::sort(later.begin(), later.end(), [](const CallAlarm& a, const CallAlarm& b) { return a.time < b.time; });
        // The list is not empty here, so back() exists. With calls of 9:00, 10:00 and 11:00, the
        // first two become missed and the 11:00 one goes to the front of the due list.
        for (size_t i = 0; i + 1 < later.size(); ++i)
            plan.AddMissed(later[i].caller);
        Log::Info("The call of {} that could not be shown while the app was closed rings now", later.back().name);
        due.insert(due.begin(), later.back());
        return true;
    });
    if (!due.empty())
        PlanChanged(_plan);
    return due;
}

void StoredCallAlarms::MarkMissed(int caller)
{
    Update([caller](CallAlarmPlan& plan) {
        plan.AddMissed(caller);
        return true;
    });
}

void StoredCallAlarms::ClearMissed(int caller)
{
    // Looks in the copy first, so a caller not listed there costs neither a lock nor a file read.
    if (std::find(_plan.missed.begin(), _plan.missed.end(), caller) == _plan.missed.end())
        return;
    Update([caller](CallAlarmPlan& plan) { return plan.RemoveMissed(caller); });
}

} // namespace wp
