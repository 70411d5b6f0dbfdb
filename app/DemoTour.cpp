#include "app/DemoTour.h"

#include "app/tour/TourSteps.h"

#include <filesystem>
#include <utility>

int RunDemoTour(wp::AutomationServer& server, const std::string& dir, const TourDriver::RunFacts& facts)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    TourDriver tour(server, dir, facts);

    tour.Section("First start");
    TourStart(tour);
    // Every walk starts from the home screen. The rating walk comes after the sound board, so the
    // random call armed by the last closed call rings early in the chat walk.
    const std::pair<void (*)(TourDriver&), const char*> walks[] = { { TourSettings, "Settings" },
        { TourLanguage, "Language" }, { TourCalls, "Video calls" }, { TourFeed, "Short videos" },
        { TourSoundBoard, "Sound board" }, { TourRating, "Rating" }, { TourChat, "Chat" },
        { TourNative, "Native ads" }, { TourAR, "AR camera" }, { TourRecording, "Recording and album" },
        { TourCameraPermission, "Camera refused" }, { TourAppOpenOnResume, "Back from the background" },
        { TourNoInternet, "Offline" } };
    for (const auto& [walk, title] : walks) {
        tour.Section(title);
        walk(tour);
        tour.BackHome();
    }
    return tour.Finish();
}
