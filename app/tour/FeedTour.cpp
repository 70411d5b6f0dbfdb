#include "app/tour/TourSteps.h"

void TourFeed(TourDriver& tour)
{
    // Before a first finished video call the feed stays closed and says so.
    if (tour.Visible("//HomeScreen//_goLockZezIza")) {
        if (tour.Tap("//HomeScreen//ClickZezIza")) {
            tour.Advance(1);
            tour.Shot("feed-not-yet", "Short Videos before any finished call: the feed says it opens after one.");
            tour.Tap("//CannotZezizaPopup//_btnConfirm");
            tour.Advance(0.5);
        }
        return;
    }
    if (!tour.Tap("//HomeScreen//ClickZezIza"))
        return;
    // The server-only videos come in the background; let the first ones land.
    tour.Run({ { "cmd", "settle" }, { "timeout", 5 } });
    tour.Advance(1);
    tour.Shot("feed-list", "Short Videos on the home screen: the clips, loaded from the stand-in server.");

    tour.Tap("//ZezIzaScreen//_cellItem (0)//_imgThumbnail");
    tour.Advance(2);
    tour.Shot("feed-playing", "The first clip tapped: it plays full screen.");

    // 0 → 1 → 2 play; 3 is locked and asks.
    for (int i = 0; i < 3; ++i) {
        tour.Tap("//ZezIzaScreen//_btnNext");
        tour.Advance(0.6);
    }
    tour.Advance(0.5);
    if (tour.Showing("popups", "UnlockVideoPopup")) {
        tour.Shot("feed-unlock-popup", "Next three times: the fourth clip is locked and asks for an ad.");
        tour.Tap("//UnlockVideoPopup//_btnSkip");
        tour.Advance(2);
        tour.Shot("feed-after-skip", "Skip tapped: the locked clip stays closed and the feed goes on.");
    }
    tour.Tap("//ZezIzaScreen//_btnBack");
    tour.Advance(0.5);
    tour.Tap("//ZezIzaScreen//_goMainContent//_btnBack");
    tour.Advance(1);
}
