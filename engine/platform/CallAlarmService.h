#pragma once
#include "engine/platform/CallAlarmPlan.h"

#include <functional>
#include <optional>

namespace wp {

// How a person answered a call shown as a notification.
enum class CallAnswer { Answer, Decline, NoAnswer };

// Calls a person planned for a time of their choice, kept so that they come also when the app
// is closed: the plan in the data folder, and where the platform can, a system timer that shows
// a due call as a notification with answer and decline actions.
class CallAlarmService {
public:
    // A call due longer ago than this is dropped, never rung late.
    static constexpr double kLateWindowSeconds = 600;
    // A notification left unanswered this long counts as a missed call.
    static constexpr double kRingSeconds = 60;

    virtual ~CallAlarmService() = default;

    // The plan as it stands (kept in memory; the file is read when something changes it).
    virtual const CallAlarmPlan& Plan() const = 0;
    // Plans the call (replacing the caller's earlier one) and hands the plan to the system;
    // false, with a log line, when it could not be stored.
    virtual bool Schedule(const CallAlarm& alarm) = 0;
    virtual bool Cancel(int caller) = 0;
    // Takes the calls due at now out of the plan, earliest first; older than the late window
    // they are dropped. The first call after start also takes the calls that came due while no
    // notification could be shown: the latest rings, the others count as missed.
    virtual std::vector<CallAlarm> TakeDue(const DateTime& now) = 0;
    virtual void MarkMissed(int caller) = 0;
    virtual void ClearMissed(int caller) = 0;

    // Whether a call due while the app is in the background is shown as a notification (a phone)
    // rather than rung in the app's own window (the desktop).
    virtual bool PostsInBackground() const = 0;
    // Shows the due call as a notification; `answered` runs on the main thread, at most once.
    virtual void Post(const CallAlarm& alarm, std::function<void(CallAnswer)> answered) = 0;
    // Takes a posted notification back (it went unanswered).
    virtual void Withdraw(int caller) = 0;

    // The caller whose notification was answered to start this run.
    virtual std::optional<int> AnsweredAtStart() const = 0;
};

} // namespace wp
