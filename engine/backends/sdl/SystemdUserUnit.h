#pragma once
#include "engine/core/DateTime.h"

#include <string>
#include <vector>

namespace wp {

// What the desktop services that start this app from a systemd user timer (the reminders, the
// planned calls) write into their units and run to load them.
class SystemdUserUnit {
public:
    // A word of an ExecStart line: quoted, with the characters systemd would expand escaped, and
    // control characters (a line break would end the line and start a directive of its own)
    // written as C escapes, which systemd decodes back.
    static std::string ExecWord(const std::string& text);
    // An OnCalendar= value for a local time.
    static std::string CalendarTime(const DateTime& t);
    // Whether a user session bus is there, without which systemctl --user cannot reach the manager.
    static bool SessionBusReachable();
    // Runs a program with arguments, no shell; true when it exits 0 (failures are logged).
    static bool Spawn(const std::vector<std::string>& argv);
};

} // namespace wp
