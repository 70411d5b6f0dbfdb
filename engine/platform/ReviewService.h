#pragma once
#include <functional>
#include <memory>

namespace wp {

class EventLog;
class Knobs;
class MainThreadDispatcher;

// The phone system's in-app review: a flow is requested (answering with a ticket or an error)
// and then launched with the ticket. Error code 0 means no error. Answers arrive on the main
// thread in a later frame.
class ReviewService {
public:
    struct Ticket {
        int id { 0 };
    };
    virtual ~ReviewService() = default;
    virtual void RequestReviewFlow(std::function<void(int error, Ticket ticket)> done) = 0;
    virtual void LaunchReviewFlow(Ticket ticket, std::function<void(int error)> done) = 0;
};

// The desktop has no in-app review: every request answers with an error (so the app falls back
// to its store page) unless the knob review.result says "ok"; each step is a `review` event
// (`action` "request" or "launch", `ok`).
class DesktopReview : public ReviewService {
public:
    static constexpr int NotAvailable = -1;
    DesktopReview(EventLog& events, MainThreadDispatcher& dispatcher, const Knobs* knobs = nullptr)
        : _events(events), _dispatcher(dispatcher), _knobs(knobs) { }
    void RequestReviewFlow(std::function<void(int error, Ticket ticket)> done) override;
    void LaunchReviewFlow(Ticket ticket, std::function<void(int error)> done) override;

private:
    EventLog& _events;
    MainThreadDispatcher& _dispatcher;
    const Knobs* _knobs;
    int Answer() const;
};

} // namespace wp
