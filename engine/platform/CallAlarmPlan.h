#pragma once
#include "engine/core/Expected.h"
#include "engine/core/DateTime.h"

#include <filesystem>
#include <string>
#include <vector>

namespace wp {

// One call a person asked for: the caller rings at `time` (local wall clock). The texts of the
// notification are kept with it, already in the person's language, because the poster that shows
// them while the app is closed has no localisation table.
struct CallAlarm {
    int caller { -1 };
    std::string name {};
    DateTime time {};
    std::string title {};   // "Woodknocker is calling"
    std::string answer {};  // caption of the answer action
    std::string decline {}; // caption of the decline action
    std::string picture {}; // the caller's picture file, for the notification
    bool operator==(const CallAlarm&) const = default;
};

// The planned calls in one JSON file of the data folder, next to the reminders, so that they
// outlive the run and the reminder timer's run sees them too. At most one call per caller.
// Each save replaces the file atomically; a file that cannot be read is moved aside (and
// logged) rather than overwritten, so nothing in it is lost for good.
class CallAlarmPlan {
public:
    static CallAlarmPlan Load(const std::filesystem::path& file);
    Expected<void> Save(const std::filesystem::path& file) const;

    // Replaces the caller's planned call, if any.
    void Set(const CallAlarm& alarm);
    bool Remove(int caller);
    const CallAlarm* Find(int caller) const;
    // The earliest planned call, if any.
    const CallAlarm* Next() const;

    // Takes out the calls due at now, earliest first: those at most `windowSeconds` late are
    // returned; older ones fell due while nothing could ring them and are dropped (logged).
    std::vector<CallAlarm> TakeDue(const DateTime& now, double windowSeconds);

    const std::vector<CallAlarm>& Entries() const { return _entries; }

    // Callers whose call was declined or went unanswered while the app was closed.
    std::vector<int> missed {};
    void AddMissed(int caller);
    bool RemoveMissed(int caller);
    // Calls that came due while no notification could be shown: they ring at the next start.
    std::vector<CallAlarm> atNextStart {};

private:
    std::vector<CallAlarm> _entries;
};

} // namespace wp
