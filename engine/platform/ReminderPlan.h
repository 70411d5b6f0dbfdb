#pragma once
#include "engine/core/Expected.h"
#include "engine/platform/NotificationService.h"

#include <filesystem>
#include <string>
#include <vector>

namespace wp {

// The reminders planned on the desktop, kept in one JSON file of the data folder so that they
// outlive the run: what the app schedules while it runs, and what the reminder timer posts while
// it is closed. Each save replaces the file atomically.
class ReminderPlan {
public:
    struct Entry {
        int id { 0 };
        ScheduledNotification notification {};
    };

    // An unreadable file counts as an empty plan (with an error line naming it).
    static ReminderPlan Load(const std::filesystem::path& file);
    Expected<void> Save(const std::filesystem::path& file) const;

    int Add(const ScheduledNotification& notification);
    void Remove(int id);
    void Clear() { _entries.clear(); }

    // Takes out the reminders due at now: those within `window` seconds before it are returned
    // for posting; older ones fell due while nothing could post them and are dropped.
    std::vector<Entry> TakeDue(const DateTime& now, double windowSeconds);
    // The earliest planned time, if any.
    const Entry* Next() const;

    const std::vector<Entry>& Entries() const { return _entries; }
    // Ids the desktop gave the notifications now shown, so a later run can clear the tray.
    std::vector<unsigned> shown {};

private:
    std::vector<Entry> _entries;
    int _nextId { 1 };
};

} // namespace wp
