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
        tour.Shot("language");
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
        tour.Shot("no-internet");
    }
    tour.Set("internet", 2);
    tour.Advance(1);
}
