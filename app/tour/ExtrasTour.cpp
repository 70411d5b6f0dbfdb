#include "app/tour/TourSteps.h"

void TourLanguage(TourDriver& tour)
{
    // The language list is reached from the settings panel; the walk keeps the current language,
    // so every later picture reads the same.
    if (!tour.Tap("//HomeScreen//_btnSetting"))
        return;
    tour.Advance(1);
    tour.CloseAd();
    if (tour.Tap("//SettingsPopup//ClickLanguage") && tour.WaitVisible("//ChooseLanguagePopup//_btnContinue", 3)) {
        tour.Advance(1);
        tour.Shot("language", "Language in the settings: the list of languages (Continue keeps English).");
        tour.Tap("//ChooseLanguagePopup//_btnContinue");
        tour.Advance(1);
    }
    tour.Tap("//SettingsPopup//_closeButtonBig");
    tour.Advance(1);
}

void TourNoInternet(TourDriver& tour)
{
    // The connection drops: the notice covers whatever is showing until it comes back.
    tour.Set("internet", 0);
    if (tour.WaitVisible("//NoInternetPopup//_okButton", 3)) {
        tour.Advance(1);
        tour.Shot("no-internet", "The connection dropped (internet knob off): the no-internet notice.");
    }
    tour.Set("internet", 2);
    tour.Advance(1);
}

void TourAppOpenOnResume(TourDriver& tour)
{
    // The phone goes to the background and comes back: the app greets the user with an app-open
    // ad (the one of the start is long closed, and the next has loaded since).
    tour.Run({ { "cmd", "pause" } });
    tour.Advance(0.5);
    tour.Run({ { "cmd", "resume" } });
    if (tour.WaitVisible("//AdsAppOpen", 2)) {
        tour.Advance(0.5);
        tour.Shot("app-open-ad", "The app sent to the background and brought back: the app-open ad.");
        tour.WaitVisible("//AdsAppOpen//Close", 10);
        tour.Tap("//AdsAppOpen//Close");
        tour.Advance(1);
    }
}
