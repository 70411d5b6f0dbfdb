#pragma once
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/platform/CameraService.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wp {
class AspectRatioFitter;
class CameraFrameSource;
class CameraPicture;
class Mp4Recorder;
class Object;
class RawImage;
class Runtime;
struct Mp4RecordingResult;
} // namespace wp
class CharacterManager;
class RecordButton;
class RecordPopup;
class RecordSaver;
class ScreenAR;

// The AR mode's owner in the home scene: it holds the AR root (the 3D scene with the AR camera,
// the characters and the camera-picture widget), asks for the camera permission, runs the camera
// picture, and wires the AR screen's buttons to the characters. (Recording the AR view builds on
// this class: the record button and popup are wired here too, next to the AR events.)
//
// Entering succeeds only once the camera really sends pictures: a refused permission, no camera,
// a camera that does not open or sends nothing within 3 s each switch the AR root off again, put
// the mode back to None, log why and report false. The picture is fitted (rotation, mirroring,
// aspect) on its first frame and again whenever the camera reports a change. The camera stops
// when the AR root is switched off (leaving the mode), not when the album is visited.
//
// Recording: the record button's start makes a recorder (720x1280, 30 fps, into the data folder as
// "recording_<local time yyyy_MM_dd_HH_mm_ss_fff>.mp4") fed by the camera frame source; its stop
// waits for the finished file without blocking the frames, then offers a clip longer than 1 s
// (real time, the clock of the countdown and of the frame stamps) for saving and deletes a
// shorter one. A start or a clip that fails is logged and leaves the button idle, no popup. The
// path of the clip is cleared at every start and after save or delete, so nothing is ever saved
// or deleted twice.
class RecordManager : public wp::Component {
public:
    // The AR part of the home scene (ARRoot::Build) and its controller over it.
    static RecordManager* Build(wp::Runtime& runtime);

    static constexpr double kFirstPictureSeconds = 3;
    // The camera picture is asked for at this size; devices deliver what they have.
    static constexpr int kRequestWidth = 1080;
    static constexpr int kRequestHeight = 1920;

    // ---- scene settings
    wp::UiRef<CharacterManager> _characterManager;
    wp::UiRef<wp::RawImage> _previewImage;
    wp::UiRef<wp::Object> _container;
    wp::UiRef<wp::AspectRatioFitter> imageFitter;
    float _videoLength { 10 };
    int videoWidth { 720 };
    int videoHeight { 1280 };

    RecordManager();
    ~RecordManager() override;

    // Enters the AR mode; callback(true) once the camera picture runs, callback(false) otherwise.
    void Show(std::function<void(bool)> callback);
    void SetActiveModel(bool isActive);
    bool IsModelActive() const;
    // Hides the AR screen.
    void Hide();
    // One-time wiring; later calls return at once.
    void Init();

    // ---- recording (the record button's and the save popup's events)
    void StartRecord();
    void StopRecord();
    void SaveRecord(const std::string& name);
    void DeleteRecord();
    bool IsRecording() const { return recorder != nullptr; }
    const std::string& CurrentRecordPath() const { return _currentRecordPath; }

    ScreenAR* GetScreenAR() const { return _screenAR.Get(); }
    const std::shared_ptr<wp::CameraPicture>& CameraTexture() const { return _webcamTexture; }

    // The UV rectangles of the picture: as it comes, and flipped vertically.
    static constexpr wp::Rect defaultRect { 0, 0, 1, 1 };
    static constexpr wp::Rect fixedRect { 0, 1, 1, -1 };

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The AR screen's events.
    virtual void OnAttack();
    virtual void OnDance();
    virtual void OnAlbum();

private:
    enum class Answer { Pending, Granted, Denied };

    wp::Routine Enter(std::function<void(bool)> callback);
    void Refuse(const std::function<void(bool)>& callback);
    void StopCamera();
    bool HasPicture() const;
    // Rotation, mirroring and aspect of the picture widget from the picture now delivered.
    void FitPicture();

    bool _isInitiazed { false };
    wp::UiRef<ScreenAR> _screenAR;
    std::shared_ptr<wp::CameraPicture> _webcamTexture;
    wp::CameraDevice _backCam {};
    std::vector<wp::CameraDevice> _webcamDevices;
    wp::Vec3 rotationVector {};
    wp::RoutineHandle _entering;
    Answer _permission { Answer::Pending };
    double _pictureDeadline { 0 };

    struct Fitted {
        int width { 0 }, height { 0 }, rotation { 0 };
        bool mirrored { false };
        bool operator==(const Fitted&) const = default;
    };
    Fitted _fitted {};
    bool _fittedOnce { false };
    // The AR screen's events, while enabled.
    std::vector<wp::Connection> _screenEvents;

    // ---- recording
    wp::Routine FinishRecording();
    void AbandonStart(const std::string& reason);
    // The clip is lost for want of room: say so, in the person's language.
    void TellNotEnoughSpace();
    RecordButton* Button() const;
    std::string NewClipStem() const;

    wp::UiRef<RecordSaver> _recordSaver;
    wp::UiRef<RecordPopup> _recordPopup;
    std::unique_ptr<wp::Mp4Recorder> recorder;
    // Raw: on this manager's own object, so it lives exactly as long as the manager.
    wp::CameraFrameSource* cameraInput { nullptr };
    double _recordTime { 0 };
    std::string _currentRecordPath;
    std::unique_ptr<wp::Mp4RecordingResult> _finished;
    wp::RoutineHandle _stopping;
};
