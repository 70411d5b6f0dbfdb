#pragma once
#include "engine/platform/StoredCallAlarms.h"

namespace wp {

class EventLog;
class Knobs;
class MainThreadDispatcher;

// The scripted phone's call alarms: the plan in the data folder like everywhere, every schedule,
// cancel and posted notification a `notification` event, and the person's answer to a posted
// call taken from the `notification.answer` knob ("answer", "decline", or "none": left ringing).
class EventCallAlarms : public StoredCallAlarms {
public:
    EventCallAlarms(std::filesystem::path planFile, EventLog& events, Knobs& knobs, MainThreadDispatcher& dispatcher,
        std::optional<int> answeredAtStart = std::nullopt);

    bool PostsInBackground() const override { return true; }
    void Post(const CallAlarm& alarm, std::function<void(CallAnswer)> answered) override;
    void Withdraw(int caller) override;

protected:
    void Scheduled(const CallAlarm& alarm) override;
    void Cancelled(int caller) override;

private:
    EventLog& _events;
    Knobs& _knobs;
    MainThreadDispatcher& _dispatcher;
};

} // namespace wp
