#include "app/tour/TourSteps.h"

void TourSoundBoard(TourDriver& tour)
{
    const std::string screen = "//MusicPlayerSpace.MusicPlayerScreen";
    if (!tour.Tap("//HomeScreen//_soundBoardButton"))
        return;
    tour.Advance(1);
    tour.CloseAd();
    tour.Advance(0.5);
    // The board opens the collapsible MREC at the bottom, over the player, with its close button.
    if (tour.Visible("//MRECCollap/Close")) {
        tour.Shot("soundboard-mrec-open", "Sound Board on the home screen: it opens with the collapsible ad over the player.");
        tour.Tap("//MRECCollap/Close");
        tour.Advance(0.3);
    }
    tour.Shot("soundboard", "The ad closed with its cross: the sound board's list and player.");
    // The second entry is free: choosing it goes through the "select_sound" interstitial.
    tour.Tap(screen + "//_itemTemplate (1)");
    tour.Advance(1);
    tour.CloseAd();
    tour.Advance(2.5);
    tour.Shot("soundboard-playing", "The second song chosen (after its full-screen ad): it plays.");
    tour.Tap(screen + "//_playButton");
    tour.Advance(0.5);
    tour.Tap(screen + "//_backButton");
    tour.Advance(1);
    tour.CloseAd();
    tour.Advance(0.5);
}
