/*
 * Plays the desktop's review flow by emitting an event at once and posting the answer through the
 * dispatcher, so the callback does not run inside the call.
 */
#include "engine/platform/ReviewService.h"

#include "engine/core/EventLog.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/platform/Knobs.h"

namespace wp {

int DesktopReview::Answer() const
{
    // The knob is read anew at each step, so a launch can fail after its request succeeded.
    bool ok = _knobs && _knobs->Get("review.result") == nlohmann::json("ok");
    return ok ? 0 : NotAvailable;
}

void DesktopReview::RequestReviewFlow(std::function<void(int error, Ticket ticket)> done)
{
    int error = Answer();
    _events.Emit("review", { { "action", "request" }, { "ok", error == 0 } });
    _dispatcher.Post([done = std::move(done), error] {
        if (done)
            done(error, { 1 });
    });
}

void DesktopReview::LaunchReviewFlow(Ticket, std::function<void(int error)> done)
{
    int error = Answer();
    _events.Emit("review", { { "action", "launch" }, { "ok", error == 0 } });
    _dispatcher.Post([done = std::move(done), error] {
        if (done)
            done(error);
    });
}

} // namespace wp
