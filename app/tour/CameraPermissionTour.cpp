#include "app/tour/TourSteps.h"

void TourCameraPermission(TourDriver& tour)
{
    // A user who refuses the camera: the AR entry explains why the camera is needed.
    tour.Set("camera.permission", "denied");
    tour.Set("camera.answer", "deny");
    tour.Set("camera.answer_delay", 0.5);
    if (tour.Tap("//HomeScreen//_arButton")) {
        tour.Advance(1);
        tour.CloseAd();
        if (tour.WaitVisible("//NoPermissionPopup//_btnDontCare", 3)) {
            tour.Advance(0.5);
            tour.Shot("camera-permission", "AR Camera with the camera refused: the popup explains why the camera is needed.");
            tour.Tap("//NoPermissionPopup//_btnDontCare");
            tour.Advance(0.5);
        }
        // Wherever the refusal left the user, back to the home screen for the next walk.
        if (!tour.Showing("screens", "HomeScreen"))
            tour.Tap("//_backButton");
        tour.Advance(1);
        tour.CloseAd();
    }
    tour.Set("camera.answer", "allow");
}
