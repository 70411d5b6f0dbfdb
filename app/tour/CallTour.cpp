#include "app/tour/TourSteps.h"

namespace {

enum class Pictures { Take, Skip };

// The ringing, the call with its inset and the ended step of one call already on its way.
void WalkOneCall(TourDriver& tour, Pictures pictures = Pictures::Take)
{
    auto shot = [&](const char* name, const char* caption) {
        if (pictures == Pictures::Take)
            tour.Shot(name, caption);
    };
    if (!tour.WaitVisible("//SingleCallPopup//_phoneRingStep//_btnAccept", 20))
        return;
    // The answer buttons slide in over 2 s.
    tour.Advance(2.2);
    shot("call-ringing", "Call tapped on the first caller: the phone rings.");
    tour.Tap("//SingleCallPopup//_btnAccept");
    tour.Advance(2);
    shot("video-call", "Accept: the video call, the caller's video with the camera's inset.");
    // A touch brings the faded controls back.
    // The collapsible MREC opens over the call's controls: close it as a person would.
    if (tour.Visible("//MRECCollap/Close")) {
        tour.Tap("//MRECCollap/Close");
        tour.Advance(0.3);
    }
    tour.Tap("//SingleCallPopup//_btnShowUI");
    tour.Advance(0.5);
    tour.Tap("//SingleCallPopup//_btnClose");
    tour.Advance(1);
    shot("call-ended", "The controls brought back with a touch, then the red button: the call ended.");
    tour.Tap("//SingleCallPopup//_callEndedStep//_btnClose");
    tour.Advance(1);
    tour.CloseAd();
}

} // namespace

void TourCalls(TourDriver& tour)
{
    // A phone that lets the app use its two cameras.
    tour.Set("camera.permission", "granted");
    tour.Set("camera.devices", nlohmann::json::array({ "Back camera", "Front camera" }));
    if (!tour.Tap("//HomeScreen//ClickCall"))
        return;
    tour.Advance(1);
    tour.CloseAd();
    if (!tour.WaitVisible("//CallScreen//_cellItem (0)", 5))
        return;
    tour.Advance(0.5);
    tour.Shot("call-list", "Video Call on the home screen: the callers to choose from.");
    // Further down, the callers that an ad unlocks.
    tour.Run({ { "cmd", "drag" }, { "path", "//CallScreen//_scrollRect" }, { "dx", 0 }, { "dy", -700 }, { "seconds", 0.6 } });
    tour.Advance(1.5);
    tour.Shot("call-list-locked", "The list dragged up: callers an ad unlocks.");
    tour.Run({ { "cmd", "drag" }, { "path", "//CallScreen//_scrollRect" }, { "dx", 0 }, { "dy", 1400 }, { "seconds", 0.6 } });
    tour.Advance(1.5);

    tour.Tap("//CallScreen//_cellItem (0)//_btnCall");
    tour.Advance(0.5);
    tour.CloseAd();
    WalkOneCall(tour);
    tour.Advance(1);

    // A call later: the clock of a row offers the times, the row then carries the planned time,
    // and its clock offers to cancel the call (so no later walk is rung by it).
    if (tour.Tap("//CallScreen//_cellItem (1)//_btnSchedule")) {
        tour.Advance(0.6);
        tour.Shot("call-schedule-chooser", "The clock beside the second caller's call button: the times a call can be planned for.");
        tour.Tap("//ScheduleCallPopup//_btnIn15Minutes");
        tour.Advance(0.5);
        tour.Shot("call-list-scheduled", "\"In 15 minutes\" chosen: the row's clock carries the planned time.");
        tour.Tap("//CallScreen//_cellItem (1)//_btnSchedule");
        tour.Advance(0.6);
        tour.Shot("call-schedule-cancel", "The clock tapped again: the planned call can be cancelled.");
        tour.Tap("//ScheduleCallPopup//_btnCancelCall");
        tour.Advance(0.5);
    }

    tour.Tap("//CallScreen//_btnBack");
    tour.Advance(1);
    tour.CloseAd();
    tour.Advance(0.5);
}

void TourRating(TourDriver& tour)
{
    // The rating prompt comes after the third closed call: more calls until it shows.
    tour.Set("camera.permission", "granted");
    for (int i = 0; i < 120 && !tour.DeclineIncomingCall(); ++i) {
        if (!tour.Showing("popups", "SingleCallPopup"))
            break;
        tour.Advance(0.25);
    }
    if (!tour.Tap("//HomeScreen//ClickCall"))
        return;
    tour.Advance(1);
    tour.CloseAd();
    for (int call = 0; call < 3 && !tour.Showing("popups", "RateUsPopup"); ++call) {
        if (!tour.WaitVisible("//CallScreen//_cellItem (0)//_btnCall", 5))
            break;
        tour.Tap("//CallScreen//_cellItem (0)//_btnCall");
        tour.Advance(0.5);
        tour.CloseAd();
        WalkOneCall(tour, Pictures::Skip);
        tour.Advance(0.5);
    }
    if (tour.WaitVisible("//RateUsPopup//Star4", 3)) {
        tour.Advance(0.6); // the panel pops in
        // Four stars: they turn gold one after another, then the rate button comes on.
        tour.Tap("//RateUsPopup//Star4");
        tour.Advance(0.6);
        tour.Shot("rating-stars", "After the third call the rating prompt: the fourth star tapped.");
        tour.Tap("//RateUsPopup//_btnRate");
        tour.Advance(1.2);
    }
    tour.Tap("//CallScreen//_btnBack");
    tour.Advance(1);
    tour.CloseAd();
    tour.Advance(0.5);
}
