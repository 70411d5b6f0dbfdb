#pragma once
#include "app/call/CallStep.h"
#include "app/data/CallVideoConfigItem.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiRef.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace wp {
class Button;
class CameraPicture;
class CanvasGroup;
class Graphic;
class Object;
class RawImage;
class Text;
struct CameraDevice;
} // namespace wp

class VideoController;

// The call itself: the caller's clip from the video store full screen, the user's own camera in
// an inset (or a placeholder while the live camera is not used), the call timer, and camera,
// microphone, switch-camera and hang-up buttons that fade out 3 s after the last touch.
//
// The camera runs only while this step is on screen and switched on. The timer shows the game
// time elapsed since the step was shown, whatever the frame rate.
class VideoCallStep : public wp::Component {
public:
    static constexpr float kShowControlsSeconds = 3;
    static constexpr float kFadeOutSeconds = 0.5f;
    static constexpr float kFadeInSpeed = 20;
    static constexpr float kPermissionPollSeconds = 1;

    wp::UiRef<wp::CanvasGroup> _canvasGroup;
    wp::UiRef<VideoController> _videoController;
    wp::UiRef<wp::Button> _btnCamOnOff;
    wp::UiRef<wp::Button> _btnMicOnOff;
    wp::UiRef<wp::Button> _btnRotateCam;
    wp::UiRef<wp::Button> _btnClose;
    wp::UiRef<wp::Button> _btnShowUI;
    wp::UiRef<wp::Object> _iconCamOn;
    wp::UiRef<wp::Object> _iconCamOff;
    wp::UiRef<wp::Object> _iconMicOn;
    wp::UiRef<wp::Object> _iconMicOff;
    wp::UiRef<wp::Object> _alternativeCamDisplay;
    // The inset's live picture; its parent is the inset's frame, which clips it.
    wp::UiRef<wp::RawImage> _camDisplay;
    // Raw: children of this view's template, gone only with the view.
    std::vector<wp::Graphic*> _uiImageList;
    std::vector<wp::Button*> _uiButtonList;
    wp::UiRef<wp::Text> _txtTimer;

    void Init(CallStepHandlers handlers);
    void SetData(const CallVideoConfigItem& record);
    void SetShowRealCam(bool showRealCam) { _showRealCam = showRealCam; }
    void SetShow(bool isShow);
    // The call's clip is no longer needed (the call popup went away).
    void ReleaseVideo();
    void InitCam();
    void RotateCam();
    void SetIconCam(bool isOn);
    void SetIconMic(bool isOn);

    void ClickCamOnOff();
    void ClickMicOnOff();
    void ClickRotateCam();
    void ClickClose();
    void ClickShowUI();

    // ---- state, for the views and tests
    bool IsShown() const { return _isShown; }
    bool ShowsRealCam() const { return _showRealCam; }
    bool IsCamOff() const { return _isCamOff; }
    bool IsMicOff() const { return _isMicOff; }
    int WebcamIndex() const { return _webcamIndex; }
    float CallTime() const { return _callTime; }
    const std::shared_ptr<wp::CameraPicture>& WebcamTexture() const { return _webcamTexture; }
    const std::string& ClipName() const { return _clipName; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    wp::Routine IEShowUI();
    void SetControlsClickable(bool clickable);
    // The one way out of the call (hang-up or the clip's end): acts only while the step shows,
    // so both in one frame end the call once.
    void EndCall(bool stopPlayer);
    void StopCamera();
    void ShowInset(bool show);
    void FitInset();
    // The inset shows the camera whenever one is open (refitted when its picture changes shape),
    // the placeholder only without one, and the camera button what the inset really shows.
    void SyncInset();
    void UpdateTimerText();

    float _callTime { 0 };
    double _callStartTime { 0 };
    double _longNextTimer { 0 };
    // The picture's shape the inset was last fitted to: width, height, rotation.
    std::array<int, 3> _fittedShape {};
    int _webcamIndex { 1 };
    int minutes { 0 };
    int sec { 0 };
    std::shared_ptr<wp::CameraPicture> _webcamTexture;
    std::vector<std::string> _webcamDevices;
    bool _isCamOff { false };
    bool _isMicOff { false };
    bool _showRealCam { false };
    bool _isShown { false };
    std::string _clipName;
    wp::RoutineHandle _showUIRoutine;
    CallStepHandlers _handlers;
};
