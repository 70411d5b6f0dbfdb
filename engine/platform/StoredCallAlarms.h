#pragma once
#include "engine/platform/CallAlarmService.h"

#include <filesystem>

namespace wp {

// The part of the call alarms every platform shares: the plan file, read and replaced under a
// lock file so that the app and the reminder timer's run never ring one call twice. Platforms
// add how the plan reaches the system (PlanChanged) and how a notification is shown.
class StoredCallAlarms : public CallAlarmService {
public:
    explicit StoredCallAlarms(std::filesystem::path planFile, std::optional<int> answeredAtStart = std::nullopt);

    const CallAlarmPlan& Plan() const override { return _plan; }
    bool Schedule(const CallAlarm& alarm) override;
    bool Cancel(int caller) override;
    std::vector<CallAlarm> TakeDue(const DateTime& now) override;
    void MarkMissed(int caller) override;
    void ClearMissed(int caller) override;
    std::optional<int> AnsweredAtStart() const override { return _answeredAtStart; }

    const std::filesystem::path& PlanFile() const { return _planFile; }

    // The lock shared with the timer's run: held while alive.
    class Lock {
    public:
        explicit Lock(const std::filesystem::path& planFile);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        int _fd { -1 };
    };

protected:
    // The plan was stored: hand it to the system (a timer). False, with a log line, on failure.
    virtual bool PlanChanged(const CallAlarmPlan& plan) { return (void)plan, true; }
    // After a schedule or a cancel was stored.
    virtual void Scheduled(const CallAlarm& alarm) { (void)alarm; }
    virtual void Cancelled(int caller) { (void)caller; }

private:
    // Loads the file under the lock, lets change edit it and saves it when change says so.
    bool Update(const std::function<bool(CallAlarmPlan&)>& change);

    std::filesystem::path _planFile;
    std::optional<int> _answeredAtStart;
    CallAlarmPlan _plan;
    bool _startTaken { false };
};

} // namespace wp
