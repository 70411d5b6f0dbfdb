/*
 * Turns call alarm activity into `notification` events and plays the person's part from a knob.
 * Scheduled, Cancelled and Withdraw only report. Post reports too and then may answer: it reads
 * the knob and queues the callback on the dispatcher, so the answer arrives after Post has
 * returned.
 */
#include "engine/platform/EventCallAlarms.h"

#include "engine/core/EventLog.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/platform/Knobs.h"

namespace wp {

EventCallAlarms::EventCallAlarms(std::filesystem::path planFile, EventLog& events, Knobs& knobs,
    MainThreadDispatcher& dispatcher, std::optional<int> answeredAtStart)
    : StoredCallAlarms(std::move(planFile), answeredAtStart), _events(events), _knobs(knobs), _dispatcher(dispatcher)
{
}

void EventCallAlarms::Scheduled(const CallAlarm& a)
{
    _events.Emit("notification", { { "action", "schedule" }, { "title", a.title }, { "body", "" },
                                     { "time", a.time.ToIso() }, { "channel", "call" }, { "caller", a.caller } });
}

void EventCallAlarms::Cancelled(int caller)
{
    _events.Emit("notification", { { "action", "cancel" }, { "channel", "call" }, { "caller", caller } });
}

void EventCallAlarms::Post(const CallAlarm& a, std::function<void(CallAnswer)> answered)
{
    _events.Emit("notification", { { "action", "post" }, { "title", a.title }, { "body", "" },
                                     { "time", a.time.ToIso() }, { "channel", "call" }, { "caller", a.caller } });
    // Read afresh at each post and copied into the queued job, so changing the knob later does not
    // alter an answer already on its way.
    const std::string answer = _knobs.GetString("notification.answer", "none");
    if (answer == "none" || !answered)
        return;
    // The person taps in a later frame, never inside the post itself.
    _dispatcher.Post([answered = std::move(answered), answer] {
        // With "none" already handled, every value other than "answer" declines.
        answered(answer == "answer" ? CallAnswer::Answer : CallAnswer::Decline);
    });
}

void EventCallAlarms::Withdraw(int caller)
{
    // `posted` tells this event from the cancel of a planned alarm in Cancelled.
    _events.Emit("notification", { { "action", "cancel" }, { "channel", "call" }, { "caller", caller }, { "posted", true } });
}

} // namespace wp
