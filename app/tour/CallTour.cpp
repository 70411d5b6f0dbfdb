#include "app/tour/TourSteps.h"

namespace {

// The ringing, the call with its inset and the ended step of one call already on its way.
void WalkOneCall(TourDriver& tour)
{
    if (!tour.WaitVisible("//SingleCallPopup//_phoneRingStep//_btnAccept", 20))
        return;
    // The answer buttons slide in over 2 s.
    tour.Advance(2.2);
    tour.Shot("call-ringing");
    tour.Tap("//SingleCallPopup//_btnAccept");
    tour.Advance(2);
    tour.Shot("video-call");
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
    tour.Shot("call-ended");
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
    tour.Shot("call-list");
    // Further down, the callers that an ad unlocks.
    tour.Run({ { "cmd", "drag" }, { "path", "//CallScreen//_scrollRect" }, { "dx", 0 }, { "dy", -700 }, { "seconds", 0.6 } });
    tour.Advance(1.5);
    tour.Shot("call-list-locked");
    tour.Run({ { "cmd", "drag" }, { "path", "//CallScreen//_scrollRect" }, { "dx", 0 }, { "dy", 1400 }, { "seconds", 0.6 } });
    tour.Advance(1.5);

    tour.Tap("//CallScreen//_cellItem (0)//_btnCall");
    tour.Advance(0.5);
    tour.CloseAd();
    WalkOneCall(tour);
    tour.Advance(1);
    tour.Shot("call-list-after-call");

    tour.Tap("//CallScreen//_btnBack");
    tour.Advance(1);
    tour.CloseAd();
    tour.Advance(0.5);
}
