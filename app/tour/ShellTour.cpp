/*
 * Covers the app's start up to the home screen, and the settings panel. TourStart must come first,
 * since the other walks begin on the home screen.
 */
#include "app/tour/TourSteps.h"

#include <fmt/format.h>

void TourStart(TourDriver& tour)
{
    tour.Frames(1);
    tour.Advance(0.6);
    tour.Shot("loading");
    // A first run asks for consent before anything else.
    if (tour.Visible("//ConsentFormPopup//_btnAccept")) {
        tour.Shot("consent");
        tour.Tap("//ConsentFormPopup//_btnAccept");
    }
    // Polls the scene in steps of 0.25 s, at most 120 times, so a slow load gets up to 30 s.
    for (int i = 0; i < 120 && tour.Scene() != "Home_Wobblepop_AR"; ++i)
        tour.Advance(0.25);
    tour.Advance(2.5);

    // Every intro page, then whichever button closes the intro.
    for (int page = 1; page <= 8 && tour.Showing("popups", "IntroPopup"); ++page) {
        tour.Shot(fmt::format("intro-page-{}", page));
        if (!tour.Tap("//IntroPopup//_btnNext"))
            break;
        tour.Advance(2.5);
        tour.CloseAd();
    }
    // Still showing means the paging loop stopped early or ran through its eight pages, so the
    // start button is tried instead.
    if (tour.Showing("popups", "IntroPopup")) {
        tour.Advance(2.5);
        tour.Tap("//IntroPopup//_btnStart");
        tour.Advance(0.5);
        tour.CloseAd();
    }
    tour.Advance(1.5);
    tour.Shot("home");
}

void TourSettings(TourDriver& tour)
{
    if (tour.Tap("//HomeScreen//_btnSetting")) {
        tour.Advance(1);
        tour.CloseAd();
        tour.Shot("settings");
        tour.Tap("//SettingsPopup//_closeButtonBig");
        tour.Advance(1);
        tour.Shot("settings-closed");
    }
}
