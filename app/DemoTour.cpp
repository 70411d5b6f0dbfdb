#include "app/DemoTour.h"

#include "app/tour/TourSteps.h"

#include <filesystem>

int RunDemoTour(wp::AutomationServer& server, const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    TourDriver tour(server, dir);

    TourStart(tour);
    TourSettings(tour);
    TourLanguage(tour);
    TourCalls(tour);
    TourFeed(tour);
    TourSoundBoard(tour);
    // The random call armed by the last closed call rings early in the chat walk, as before.
    TourRating(tour);
    TourChat(tour);
    TourNative(tour);
    TourAR(tour);
    TourRecording(tour);
    TourCameraPermission(tour);
    TourAppOpenOnResume(tour);
    TourNoInternet(tour);
    return tour.Finish();
}
