#pragma once
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/platform/CameraService.h"

#include <functional>
#include <memory>
#include <vector>

namespace wp {
class AspectRatioFitter;
class CameraPicture;
class Object;
class RawImage;
} // namespace wp
class CharacterManager;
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
class RecordManager : public wp::Component {
public:
    static constexpr double kFirstPictureSeconds = 3;
    // The camera picture is asked for at this size; devices deliver what they have.
    static constexpr int kRequestWidth = 1080;
    static constexpr int kRequestHeight = 1920;

    // ---- scene settings
    CharacterManager* _characterManager { nullptr };
    wp::RawImage* _previewImage { nullptr };
    wp::Object* _container { nullptr };
    wp::AspectRatioFitter* imageFitter { nullptr };
    float _videoLength { 10 };

    // Enters the AR mode; callback(true) once the camera picture runs, callback(false) otherwise.
    void Show(std::function<void(bool)> callback);
    void SetActiveModel(bool isActive);
    bool IsModelActive() const;
    // Hides the AR screen.
    void Hide();
    // One-time wiring; later calls return at once.
    void Init();

    ScreenAR* GetScreenAR() const { return _screenAR; }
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
    ScreenAR* _screenAR { nullptr };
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
};
