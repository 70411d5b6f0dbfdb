#include "engine/platform/ReviewService.h"

#include "engine/core/EventLog.h"
#include "engine/core/MainThreadDispatcher.h"

namespace wp {

void DesktopReview::RequestReviewFlow(std::function<void(int error, Ticket ticket)> done)
{
    _events.Emit("review", { { "action", "request" }, { "error", NotAvailable } });
    _dispatcher.Post([done = std::move(done)] {
        if (done)
            done(NotAvailable, {});
    });
}

void DesktopReview::LaunchReviewFlow(Ticket, std::function<void(int error)> done)
{
    _events.Emit("review", { { "action", "launch" }, { "error", NotAvailable } });
    _dispatcher.Post([done = std::move(done)] {
        if (done)
            done(NotAvailable);
    });
}

} // namespace wp
