#include "app/tour/TourSteps.h"

void TourNative(TourDriver& tour)
{
    // Past the pause between full-screen ads, so the sound board's button brings an interstitial
    // and, after it, the full-screen native ad.
    tour.Advance(26);
    if (!tour.Tap("//HomeScreen//_soundBoardButton"))
        return;
    if (tour.WaitVisible("//AdsInterstitial//Close", 10)) {
        tour.Tap("//AdsInterstitial//Close");
        tour.Advance(0.5);
    }
    const std::string native = "//NativeFullScreenHolder";
    if (tour.Visible(native + "//Backdrop")) {
        // Its close buttons come after 3 s; the ad fills in meanwhile.
        tour.WaitVisible(native + "//_closeBtn", 5);
        tour.ShotOnce("native-full-screen", "Sound Board after a while without ads: the full-screen ad closed, then the full-screen native ad.");
        tour.Tap(native + "//_closeBtnTimeout");
        tour.Advance(1);
    }
    tour.CloseAd();
    // The sound board's list: a native ad row after every third sound.
    const std::string slot = "//MusicPlayerSpace.MusicPlayerScreen//_nativeAdsLoadOnce (0)";
    if (tour.WaitVisible(slot + "//itemNativeAds", 3)) {
        // The board opens its collapsible MREC again, and the player moves up over the list's
        // native row: closed, as a person would.
        if (tour.WaitVisible("//MRECCollap/Close", 1.5)) {
            tour.Tap("//MRECCollap/Close");
            tour.Advance(0.3);
        }
        tour.Advance(0.5);
        tour.Shot("native-list-row", "Back on the sound board's list: a native ad row among the songs.");
    }
    tour.Tap("//MusicPlayerSpace.MusicPlayerScreen//_backButton");
    tour.Advance(1);
    tour.CloseAd();
    tour.Advance(0.5);
}
