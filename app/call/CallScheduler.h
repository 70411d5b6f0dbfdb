#pragma once
#include "app/data/CallVideoConfigItem.h"
#include "engine/core/DateTime.h"
#include "engine/core/Routine.h"
#include "engine/platform/CallAlarmPlan.h"
#include "framework/MonoSingleton.h"

#include <deque>
#include <optional>
#include <string>

namespace wp {
class CallAlarmService;
enum class CallAnswer;
} // namespace wp

class CallListControl;

// The calls a person asked for at a time of their choice ("call me in five minutes"), one per
// caller, on top of the random call. The plan is the platform's call alarms (kept in the data
// folder, so it outlives the run and rings from the system timer while the app is closed); this
// component rings what falls due while the app runs: through the call list exactly as a random
// call rings, once no call, full-screen ad or recording is under way. On a phone in the
// background the due call is shown as a notification instead: answered, it rings; declined or
// left for a minute, the row shows a missed call.
class CallScheduler : public MonoSingleton<CallScheduler> {
public:
    // Plans the caller's call at `at` (replacing an earlier one) and tells the person in a toast.
    bool Schedule(const CallVideoConfigItem& record, const wp::DateTime& at);
    bool Cancel(const CallVideoConfigItem& record);
    std::optional<wp::DateTime> ScheduledAt(int caller) const;
    bool HasMissed(int caller) const;
    void ClearMissed(int caller);
    // Planned calls that fell due and wait for the call, ad or recording on screen to end.
    size_t WaitingCount() const { return _waiting.size(); }

    // "14:35".
    static std::string ClockText(const wp::DateTime& time);
    // The localised text of key with {0}, {1} replaced (the texts are the table's, the values
    // names and times, so no format syntax is ever read from them).
    static std::string Localized(const std::string& key, const std::string& first, const std::string& second = {});

protected:
    void Update() override;
    void OnApplicationPause(bool paused) override { _paused = paused; }

private:
    struct Due {
        wp::CallAlarm call;
        bool answered { false };
    };
    wp::CallAlarmService* Service() const;
    CallListControl* Screen() const;
    void TakeDue();
    void RingNext();
    void PostInBackground(const wp::CallAlarm& call);
    void OnAnswered(const wp::CallAlarm& call, wp::CallAnswer answer);
    void Missed(int caller);
    void Toast(const std::string& text) const;
    wp::Routine PostTimeout(wp::CallAlarm call);

    std::deque<Due> _waiting;
    std::optional<int> _posted;
    wp::RoutineHandle _postTimeout;
    std::string _lastBlocker;
    bool _paused { false };
    bool _started { false };
};
