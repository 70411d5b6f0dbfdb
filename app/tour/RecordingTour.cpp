/*
 * Walks the AR recorder from the home screen: a short dance is recorded, saved under a typed name,
 * downloaded from the album and played in the viewer. The steps build on one another, since the
 * album pictures need the clip that the save popup stored. Screens are left in the reverse order
 * of opening, viewer, album, then AR, so that the walk ends where it began.
 */
#include "app/tour/TourSteps.h"

void TourRecording(TourDriver& tour)
{
    // TourCameraPermission leaves camera.permission at "denied", so this walk sets what it needs
    // itself.
    tour.Set("camera.permission", "granted");
    tour.Set("camera.answer", "allow");
    if (!tour.Tap("//HomeScreen//_arButton"))
        return;
    tour.Advance(1);
    tour.CloseAd();
    // Without a record button after 5 s the walk ends early; the path names no screen, because it
    // is not known here which one is showing.
    if (!tour.WaitVisible("//ScreenAR//_recordButton", 5)) {
        tour.Tap("//_backButton");
        return;
    }
    tour.Advance(1);
    // Recording: the ring fills and the seconds count up; back and album are hidden. The
    // character dances, so the clip has its song.
    tour.Tap("//ScreenAR//_recordButton");
    tour.Advance(0.2);
    tour.Tap("//ScreenAR//_danceButton");
    tour.Advance(3);
    tour.Shot("recording", "The record button in AR: three seconds into a recording of a dance.");
    tour.Tap("//ScreenAR//_recordButton");
    tour.Run({ { "cmd", "settle" }, { "timeout", 10 } });
    // If the popup does not come, naming and saving are skipped, but the walk still goes on, so
    // the back buttons below are reached.
    if (tour.WaitVisible("//RecordPopup//_saveButton", 3)) {
        tour.Run({ { "cmd", "type" }, { "path", "//RecordPopup//_inputField" }, { "text", "Dance party" } });
        tour.Advance(0.3);
        tour.Shot("record-save", "Recording stopped and a name typed: the save popup.");
        tour.Tap("//RecordPopup//_saveButton");
        tour.Advance(1);
        tour.CloseAd();
    }
    tour.Advance(0.5);
    // The album with the clip's still, then the clip in the viewer.
    tour.Tap("//ScreenAR//_albumButton");
    tour.Run({ { "cmd", "settle" }, { "timeout", 5 } });
    tour.Advance(0.5);
    tour.Shot("album", "Save, then the album button: the album with the new clip.");
    // A refused tap is already noted by Run; only the picture that depends on it is left out.
    if (tour.Tap("//AlbumRecordScreen//_recordVideoItemTemplate (0)//_downloadButton")) {
        tour.Run({ { "cmd", "settle" }, { "timeout", 5 } });
        tour.Advance(0.6);
        tour.Shot("album-saved", "The download button on the clip: it is saved to the phone's gallery.");
        tour.Advance(2);
    }
    if (tour.Tap("//AlbumRecordScreen//_recordVideoItemTemplate (0)//_videoNameText")) {
        tour.Advance(1);
        tour.CloseAd();
        tour.Run({ { "cmd", "settle" }, { "timeout", 5 } });
        tour.Advance(0.5);
        tour.Shot("viewer", "The clip's name tapped: it plays in the viewer.");
        tour.Tap("//RecordShowerScreen//_backButton");
        tour.Advance(0.5);
    }
    tour.Tap("//AlbumRecordScreen//_backButton");
    tour.Advance(1);
    tour.CloseAd();
    tour.Advance(0.5);
    // Back home for the next walk.
    tour.Tap("//ScreenAR//_backButton");
    tour.Advance(1);
    tour.CloseAd();
    tour.Advance(0.5);
}
