#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/platform/ReviewService.h"

#include <optional>
#include <string>

// Runs the phone system's in-app review; when the review service reports an error, the app's
// page in the store opens instead ("market://details?id=" + the application identifier).
// Leaving the app either way sets ResumeFromAds, so no app-open ad greets the user on return.
class ReviewClient : public wp::Component {
public:
    static constexpr const char* StoreLinkPrefix = "market://details?id=";

    // The ticket of the flow in progress.
    std::optional<wp::ReviewService::Ticket> playReviewInfo {};

    // The review routine; run it on this component (StartRequestReview does).
    wp::Routine RequestReview();
    void StartRequestReview();
    // Opens the store page of the app; skipped, with a log line, without an application identifier.
    void OpenStorePage();

protected:
    void OnApplicationPause(bool paused) override;

private:
    void LeavingTheApp();
    bool _leftApp { false };
};
