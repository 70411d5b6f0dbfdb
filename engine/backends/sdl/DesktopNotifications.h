#pragma once
#include "engine/platform/NotificationService.h"
#include "engine/platform/ReminderPlan.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace wp {

struct DesktopNotificationOptions {
    // The plan in the data folder.
    std::filesystem::path planFile {};
    // Where the systemd user timer's units go (~/.config/systemd/user); empty: no timer.
    std::filesystem::path unitDir {};
    // The systemctl to run for the timer; empty: write the units but run nothing (tests).
    std::string systemctl { "systemctl" };
    // What the timer starts: this binary with --post-due-reminders for this data folder.
    std::filesystem::path executable {};
    std::filesystem::path dataDir {};
    bool openedFromNotification { false };
    // Post through the desktop's notification daemon (libnotify); off: log only.
    bool post { true };
    std::string iconName { "wobblepop" };
    // How long after its time a reminder may still be posted.
    double dueWindowSeconds { 600 };
};

// Reminders on the Linux desktop. While the app runs, a worker posts each reminder when it falls
// due (org.freedesktop.Notifications through libnotify); while it is closed, a systemd user timer
// starts the app with --post-due-reminders at each planned time. The plan lives in the data folder
// so both see the same one, and a lock file keeps them from posting one reminder twice. Reminders
// that fell due while nothing could post them are dropped, never delivered in a burst later.
class DesktopNotifications : public NotificationService {
public:
    explicit DesktopNotifications(DesktopNotificationOptions options);
    ~DesktopNotifications() override;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    void Initialize(const std::vector<NotificationChannel>& channels) override;
    int Schedule(const ScheduledNotification& notification) override;
    void Cancel(int id) override;
    void CancelAll() override;
    bool Commit() override;
    void RequestPermission() override { }
    bool OpenedFromNotification() const override { return _options.openedFromNotification; }
    void ClearTray() override;

    // The timer's entry: posts the reminders due now and drops the older ones. Returns how many
    // were posted.
    static int PostDue(const DesktopNotificationOptions& options, const DateTime& now);
    // Local wall-clock time of the desktop.
    static DateTime LocalNow();

private:
    bool WriteTimer(const ReminderPlan& plan);
    void RunPoster();

    DesktopNotificationOptions _options;
    std::mutex _mutex;
    std::condition_variable _wake;
    ReminderPlan _plan;
    bool _stopping { false };
    bool _dirty { false };
    std::thread _poster;
};

} // namespace wp
