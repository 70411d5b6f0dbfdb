#include "app/tour/TourSteps.h"

#include <fmt/format.h>

namespace {

// Pushes the stick one way for a moment, so the character turns (and takes a step) that way.
void Turn(TourDriver& tour, int dx, int dy, const std::string& name, const std::string& caption)
{
    tour.Run({ { "cmd", "hold" }, { "path", "//ScreenAR//_joyStick" }, { "dx", dx }, { "dy", dy } });
    tour.Frames(4);
    tour.Run({ { "cmd", "release" } });
    tour.Advance(0.4);
    tour.Shot(name, caption);
}

} // namespace

void TourAR(TourDriver& tour)
{
    // The permission dialog is answered "allow" by the scripted phone.
    tour.Set("camera.answer", "allow");
    tour.Set("camera.answer_delay", 0.5);
    if (!tour.Tap("//HomeScreen//_arButton"))
        return;
    tour.Advance(1);
    tour.CloseAd();
    if (!tour.WaitVisible("//ScreenAR//_danceButton", 5))
        return;
    const char* names[] = { "woodknocker", "rootstomp", "finstep" };
    const char* shown[] = { "Woodknocker", "Rootstomp", "Finstep" };
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            // Choosing from the panel: its toggle, then the character's icon.
            tour.Tap("//ScreenAR//_showButton");
            tour.Advance(0.6);
            if (k == 1)
                tour.Shot("ar-panel", "The panel's toggle: the characters to choose from.");
            tour.Tap(fmt::format("//ScreenAR//_itemTemplate ({})//_icon", k));
            tour.Advance(0.5);
            tour.CloseAd();
            tour.Tap("//ScreenAR//_showButton");
            tour.Advance(0.6);
        }
        tour.Advance(1);
        tour.Shot(fmt::format("ar-{}-idle", names[k]),
            k == 0 ? fmt::format("AR Camera on the home screen (camera allowed): {} stands in the room.", shown[k])
                   : fmt::format("{} chosen from the panel: it stands in the room.", shown[k]));
        tour.Tap("//ScreenAR//_danceButton");
        tour.Advance(1.3);
        tour.Shot(fmt::format("ar-{}-dance", names[k]), fmt::format("The dance button: {} dances.", shown[k]));
        tour.Tap("//ScreenAR//_attackButton");
        tour.Advance(0.3);
        tour.Shot(fmt::format("ar-{}-attack", names[k]), fmt::format("The attack button: {} attacks.", shown[k]));
        tour.Advance(1);
    }
    // The character seen from every side the joystick turns it to.
    Turn(tour, 120, 0, "ar-turned-right", "The joystick pushed right: the character turns right.");
    Turn(tour, 0, 120, "ar-turned-to-camera", "The joystick pulled down: the character faces the camera.");
    Turn(tour, -120, 0, "ar-turned-left", "The joystick pushed left: the character turns left.");
    Turn(tour, 0, -120, "ar-turned-away", "The joystick pushed up: the character turns away.");
    tour.Tap("//ScreenAR//_backButton");
    tour.Advance(1);
    tour.CloseAd();
    tour.Advance(0.5);
}
