#include "app/DemoTour.h"

#include "app/tour/TourSteps.h"

#include <filesystem>

int RunDemoTour(wp::AutomationServer& server, const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    TourDriver tour(server, dir);

    TourStart(tour);
    // Every walk starts from the home screen. The rating walk comes after the sound board, so the
    // random call armed by the last closed call rings early in the chat walk.
    for (auto* walk : { TourSettings, TourLanguage, TourCalls, TourFeed, TourSoundBoard, TourRating, TourChat,
             TourNative, TourAR, TourRecording, TourCameraPermission, TourAppOpenOnResume, TourNoInternet }) {
        walk(tour);
        tour.BackHome();
    }
    return tour.Finish();
}
