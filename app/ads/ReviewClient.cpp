/*
 * Asks the platform's review service for a review and falls back to the store page when the
 * service is absent or either of its two steps reports an error. RequestReview first obtains a
 * ticket and then launches the flow with it, waiting each time for a callback to fill a shared
 * Answer. LeavingTheApp marks the departure in AppOpenAdManager::ResumeFromAds, and
 * OnApplicationPause takes the mark back after the return.
 */
#include "app/ads/ReviewClient.h"

#include "app/ads/AppOpenAdManager.h"
#include "app/data/AppSettings.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SystemOpener.h"

#include <memory>

void ReviewClient::StartRequestReview() { StartRoutine(RequestReview()); }

wp::Routine ReviewClient::RequestReview()
{
    auto* review = GetRuntime().GetServices().Find<wp::ReviewService>();
    if (!review) {
        OpenStorePage();
        co_return;
    }
    // The answers are kept in shared state: the service may answer after this routine is gone.
    struct Answer {
        bool done { false };
        int error { 0 };
        wp::ReviewService::Ticket ticket {};
    };
    auto request = std::make_shared<Answer>();
    // The callback holds its own reference to the answer, so a late reply writes to live memory.
    review->RequestReviewFlow([request](int error, wp::ReviewService::Ticket ticket) {
        *request = { true, error, ticket };
    });
    // A plain pointer is enough for the wait, because request stays in this routine and keeps the
    // answer alive.
    Answer* requested = request.get();
    co_await wp::WaitUntil([requested] { return requested->done; });
    if (request->error != 0) {
        wp::Log::Info("Review flow not available (error {}): opening the store page", request->error);
        OpenStorePage();
        co_return;
    }
    playReviewInfo = request->ticket;
    auto launch = std::make_shared<Answer>();
    // Marked before the launch, so the flag is already set if the app is paused and resumed by the
    // review flow.
    LeavingTheApp();
    review->LaunchReviewFlow(*playReviewInfo, [launch](int error) { *launch = { true, error, {} }; });
    Answer* launched = launch.get();
    co_await wp::WaitUntil([launched] { return launched->done; });
    // The ticket serves one launch; the next request gets a new one.
    playReviewInfo.reset();
    if (launch->error != 0) {
        OpenStorePage();
        co_return;
    }
    co_await wp::NextFrame();
}

void ReviewClient::OpenStorePage()
{
    const std::string& id = AppSettings::Current().AppIdentifier;
    if (id.empty()) {
        wp::Log::Error("No application identifier set: the store page is not opened");
        return;
    }
    auto* opener = GetRuntime().GetServices().Find<wp::SystemOpener>();
    if (!opener) {
        wp::Log::Error("No system opener: the store page is not opened");
        return;
    }
    // Comes after both checks, so the flag is not set when no page will be opened.
    LeavingTheApp();
    opener->OpenLink(StoreLinkPrefix + id);
}

void ReviewClient::LeavingTheApp()
{
    AppOpenAdManager::ResumeFromAds = true;
    _leftApp = true;
}

void ReviewClient::OnApplicationPause(bool paused)
{
    // Only a resume that follows a departure marked here goes on; other pauses leave the shared
    // flag untouched.
    if (paused || !_leftApp)
        return;
    _leftApp = false;
    // Cleared in the next frame: every foreground check of this frame must still see the flag.
    GetRuntime().Dispatcher().Post(WhileAlive([] { AppOpenAdManager::ResumeFromAds = false; }));
}
