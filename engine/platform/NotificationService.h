#pragma once
#include "engine/core/DateTime.h"

#include <string>
#include <vector>

namespace wp {

struct NotificationChannel {
    std::string id {};
    std::string name {};
    std::string description {};
};

// One reminder to deliver at a local time.
struct ScheduledNotification {
    std::string title {};
    std::string body {};
    std::string channel {};
    DateTime time {};
    std::string smallIcon {};
    std::string largeIcon {};
    int badge { -1 }; // -1: no badge number
};

// The phone's local notifications: channels, reminders scheduled for later, cancelling, and the
// tray. Schedule and the cancels change the plan; Commit hands the whole plan to the system, so a
// caller knows whether its plan really stands before it records it as done.
class NotificationService {
public:
    virtual ~NotificationService() = default;
    virtual void Initialize(const std::vector<NotificationChannel>& channels) = 0;
    // The reminder's id in the plan.
    virtual int Schedule(const ScheduledNotification& notification) = 0;
    virtual void Cancel(int id) = 0;
    virtual void CancelAll() = 0;
    // Hands the plan to the system; false (with a log line) when it could not be.
    virtual bool Commit() = 0;
    // Asks for the right to post; the answer is not awaited.
    virtual void RequestPermission() = 0;
    // Whether this run was started by tapping one of the app's notifications.
    virtual bool OpenedFromNotification() const = 0;
    // Removes the app's notifications shown in the tray.
    virtual void ClearTray() = 0;
};

} // namespace wp
