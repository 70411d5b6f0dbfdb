#include "app/tour/TourSteps.h"

#include <fmt/format.h>

void TourStart(TourDriver& tour)
{
    tour.Frames(1);
    tour.Advance(0.6);
    tour.Shot("loading", "The app started for the first time: the loading screen.");
    // A first run asks for consent before anything else.
    if (tour.Visible("//ConsentFormPopup//_btnAccept")) {
        tour.Shot("consent", "Before anything else, the consent form; Accept was tapped.");
        tour.Tap("//ConsentFormPopup//_btnAccept");
    }
    for (int i = 0; i < 120 && tour.Scene() != "Home_Wobblepop_AR"; ++i)
        tour.Advance(0.25);
    tour.Advance(2.5);

    // The full-screen ad that opens over the first intro page goes first, so each page is seen.
    tour.CloseAd();
    // The intro's three pages, Next between them; Start on the last one closes the intro.
    const char* const pages[] = {
        "The intro's first page: calls from the cartoon friends.",
        "Next: the second page, chatting with them.",
        "Next again: the last page, dancing and recording with them in AR; Start leads on.",
    };
    int page = 0;
    for (const char* caption : pages) {
        if (!tour.Showing("popups", "IntroPopup"))
            break;
        if (page > 0) {
            tour.Tap("//IntroPopup//_btnNext");
            tour.Advance(2.5);
            tour.CloseAd();
        }
        tour.Shot(fmt::format("intro-page-{}", ++page), caption);
    }
    if (tour.Showing("popups", "IntroPopup")) {
        tour.Advance(1);
        tour.Tap("//IntroPopup//_btnStart");
        tour.Advance(0.5);
        tour.CloseAd();
    }
    tour.Advance(1.5);
    tour.Shot("home", "Start on the last intro page: the home screen with its five modes.");
}

void TourSettings(TourDriver& tour)
{
    if (tour.Tap("//HomeScreen//_btnSetting")) {
        tour.Advance(1);
        tour.CloseAd();
        tour.Shot("settings", "The gear on the home screen: music, sound and vibration on, the language.");
        // A switch turned off shows its crossed, greyed picture; turned on again for the rest.
        tour.Tap("//SettingsPopup//_musicButton");
        tour.Advance(0.3);
        tour.Shot("settings-music-off", "The music switch tapped: music off, its picture crossed out and grey.");
        tour.Tap("//SettingsPopup//_musicButton");
        tour.Advance(0.3);
        tour.Tap("//SettingsPopup//_closeButtonBig");
        tour.Advance(1);
    }
}
