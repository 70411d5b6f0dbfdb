#pragma once
#include "engine/platform/NotificationService.h"

namespace wp {

class EventLog;

// The scripted phone's notifications: every schedule, cancel and tray clear is a `notification`
// event and nothing reaches the real desktop. The plan is kept in memory for the run.
class EventNotifications : public NotificationService {
public:
    explicit EventNotifications(EventLog& events, bool openedFromNotification = false)
        : _events(events), _openedFromNotification(openedFromNotification) { }

    void Initialize(const std::vector<NotificationChannel>& channels) override { _channels = channels; }
    int Schedule(const ScheduledNotification& notification) override;
    void Cancel(int id) override;
    void CancelAll() override;
    bool Commit() override { return true; }
    void RequestPermission() override { }
    bool OpenedFromNotification() const override { return _openedFromNotification; }
    void ClearTray() override;

    size_t PlannedCount() const { return _planned.size(); }

private:
    struct Planned {
        int id;
        ScheduledNotification notification;
    };
    EventLog& _events;
    bool _openedFromNotification;
    std::vector<NotificationChannel> _channels;
    std::vector<Planned> _planned;
    int _nextId { 1 };
};

} // namespace wp
