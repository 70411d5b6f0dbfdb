/*
 * Keeps the planned notifications in a list and reports each change to the event log. Ids count up
 * from 1 and are not reused after a cancel, so an old id cannot hit a newer plan.
 */
#include "engine/platform/EventNotifications.h"

#include "engine/core/EventLog.h"

#include <algorithm>

namespace wp {

int EventNotifications::Schedule(const ScheduledNotification& n)
{
    int id = _nextId++;
    _planned.push_back({ id, n });
    _events.Emit("notification", { { "action", "schedule" }, { "title", n.title }, { "body", n.body },
                                     { "time", n.time.ToIso() }, { "channel", n.channel } });
    return id;
}

void EventNotifications::Cancel(int id)
{
    // An unknown id removes nothing, but the cancel event is still emitted.
    std::erase_if(_planned, [id](const Planned& p) { return p.id == id; });
    _events.Emit("notification", { { "action", "cancel" }, { "id", id } });
}

void EventNotifications::CancelAll()
{
    _planned.clear();
    _events.Emit("notification", { { "action", "cancel_all" } });
}

void EventNotifications::ClearTray() { _events.Emit("notification", { { "action", "clear_tray" } }); }

} // namespace wp
