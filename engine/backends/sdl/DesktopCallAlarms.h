#pragma once
#include "engine/platform/StoredCallAlarms.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace wp {

struct DesktopCallAlarmOptions {
    // The plan in the data folder, next to the reminders.
    std::filesystem::path planFile {};
    // Where the systemd user timer's units go; empty: no timer.
    std::filesystem::path unitDir {};
    // The systemctl to run for the timer; empty: write the units but run nothing (tests).
    std::string systemctl { "systemctl" };
    // What the timer starts: this binary with --post-due-reminders for this data folder.
    std::filesystem::path executable {};
    std::filesystem::path dataDir {};
    std::optional<int> answeredAtStart {};
    // Shows a due call and waits for the person's answer. Unset: the desktop's notification
    // daemon through libnotify; nothing when no daemon or session bus can be reached.
    std::function<std::optional<CallAnswer>(const CallAlarm&)> show {};
};

// Planned calls on the Linux desktop. While the app runs it rings them in its own window; while
// it is closed a systemd user timer (wobblepop-calls.timer) starts the app's poster at each
// planned time, which shows the call as a notification with answer and decline actions. The app
// holds a lock on the plan's ".running" file while it runs, so the poster leaves the calls to it.
class DesktopCallAlarms : public StoredCallAlarms {
public:
    explicit DesktopCallAlarms(DesktopCallAlarmOptions options);
    ~DesktopCallAlarms() override;
    DesktopCallAlarms(const DesktopCallAlarms&) = delete;
    DesktopCallAlarms& operator=(const DesktopCallAlarms&) = delete;

    bool PostsInBackground() const override { return false; }
    void Post(const CallAlarm&, std::function<void(CallAnswer)>) override { }
    void Withdraw(int) override { }

    // The poster's entry: shows the call due now, if any, and waits up to a minute for the
    // answer. Returns the caller when the person answered (the app then starts into the call);
    // a declined or unanswered call is marked missed; without a notification service the call
    // is kept to ring at the next start.
    static std::optional<int> PostDue(const DesktopCallAlarmOptions& options, const DateTime& now);

protected:
    bool PlanChanged(const CallAlarmPlan& plan) override;

private:
    static bool WriteTimer(const DesktopCallAlarmOptions& options, const CallAlarmPlan& plan);

    DesktopCallAlarmOptions _options;
    int _runningFd { -1 };
};

} // namespace wp
