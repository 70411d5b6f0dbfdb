/*
 * Runs the AR mode from the camera permission to a finished clip. Show starts Enter, a routine
 * that waits for the permission and the first picture and reports through its callback. A clip
 * passes through StartRecord, StopRecord and FinishRecording, and ends in SaveRecord or
 * DeleteRecord, called by the popup or directly for a short clip. Three members tell how far a
 * clip has come: recorder while it is written, _stopping while it is finished, _currentRecordPath
 * while it waits for a name. Init has to find the screen and the popup before OnEnable can connect
 * to their events.
 */
#include "app/record/RecordManager.h"

#include "app/ads/AppOpenAdManager.h"
#include "app/ar/ARRoot.h"
#include "app/ar/CharacterManager.h"
#include "app/ar/ScreenAR.h"
#include "app/record/AlbumRecordScreen.h"
#include "app/ar/RecordButton.h"
#include "app/record/RecordPopup.h"
#include "app/record/RecordSaver.h"
#include "app/shell/ModeControl.h"
#include "app/shell/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/media/VideoTiming.h"
#include "engine/platform/FileStore.h"
#include "engine/platform/Localization.h"
#include "engine/platform/Toasts.h"
#include "engine/render/CameraFrameSource.h"
#include "engine/platform/CameraPicture.h"
#include "engine/platform/PermissionService.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

// Defined here because the header only forward-declares the types held by its unique_ptr members;
// destroying those needs the complete types.
RecordManager::RecordManager() = default;
RecordManager::~RecordManager() = default;

RecordManager* RecordManager::Build(wp::Runtime& runtime)
{
    // The AR root is built first, as the manager only refers to its parts. The screen, popup and
    // album store are looked up later, by Init.
    const ARRoot::Parts ar = ARRoot::Build(runtime);
    auto* record = runtime.CreateObject("RecordManager")->AddComponent<RecordManager>();
    record->_characterManager = ar.characters;
    record->_previewImage = ar.preview;
    record->imageFitter = ar.fitter;
    record->_container = ar.root;
    record->_videoLength = ar.videoLength;
    return record;
}

void RecordManager::Show(std::function<void(bool)> callback)
{
    // The permission dialog takes the app to the background; coming back from it must not show
    // an app-open ad. The caller clears the flag again.
    AppOpenAdManager::ResumeFromAds = true;
    // An entry still waiting is stopped first: both routines would share _permission,
    // _webcamTexture and _pictureDeadline.
    StopRoutine(_entering);
    _entering = StartRoutine(Enter(std::move(callback)));
}

wp::Routine RecordManager::Enter(std::function<void(bool)> callback)
{
    auto& services = GetRuntime().GetServices();
    // Reset before the request, or the answer of an earlier entry would end the wait below at
    // once.
    _permission = Answer::Pending;
    if (auto* permissions = services.Find<wp::PermissionService>()) {
        permissions->RequestCameraPermission(
            WhileAlive([this](bool granted) { _permission = granted ? Answer::Granted : Answer::Denied; }));
        co_await wp::WaitUntil([this] { return _permission != Answer::Pending; });
    } else {
        // Without a permission service the refusal still comes a frame later, so the callback
        // never runs inside the caller's own Show call.
        co_await wp::NextFrame();
        _permission = Answer::Denied;
    }
    if (_permission != Answer::Granted) {
        wp::Log::Error("User did not grant camera permissions");
        Refuse(callback);
        co_return;
    }

    if (_characterManager)
        _characterManager->Show();
    // From here on the root is on, so each failure below calls SetActiveModel(false), which also
    // stops the camera, before Refuse reports it.
    SetActiveModel(true);
    auto* cameras = services.Find<wp::CameraService>();
    _webcamDevices = cameras ? cameras->Devices() : std::vector<wp::CameraDevice> {};
    if (_webcamDevices.empty()) {
        wp::Log::Error("No camera device found: the AR mode needs a camera");
        SetActiveModel(false);
        Refuse(callback);
        co_return;
    }

    // Lets go of the picture of an earlier entry before a device is opened again.
    StopCamera();
    _backCam = _webcamDevices.front();
    _webcamTexture = cameras->Open(_backCam.name, { kRequestWidth, kRequestHeight });
    if (!_webcamTexture) {
        wp::Log::Error("Camera {} could not be started for the AR mode", _backCam.name);
        SetActiveModel(false);
        Refuse(callback);
        co_return;
    }
    // Forces a new fit even if this picture has the same size and rotation as the last one. It
    // also keeps Update from fitting until this routine has done so.
    _fittedOnce = false;
    if (_previewImage)
        _previewImage->SetTexture(_webcamTexture);

    // Success is the first picture, not the device opening.
    _pictureDeadline = GetRuntime().GetTime().unscaledTime + kFirstPictureSeconds;
    // Four things end the wait: the picture was dropped by StopCamera, a frame came, the device
    // failed, or time ran out. With entry at 12.5 s the deadline is 15.5 s of unscaled time.
    // HasPicture is asked again afterwards because it alone means success; a frame arriving right
    // at the deadline still counts.
    co_await wp::WaitUntil([this] {
        return !_webcamTexture || HasPicture() || _webcamTexture->Failed()
            || GetRuntime().GetTime().unscaledTime >= _pictureDeadline;
    });
    if (!HasPicture()) {
        wp::Log::Error("Camera {} sent no picture within {} s; the AR mode is not entered", _backCam.name, kFirstPictureSeconds);
        SetActiveModel(false);
        Refuse(callback);
        co_return;
    }
    // The first fit is made here, before the screen appears; Update only refits once _fittedOnce
    // is set.
    FitPicture();
    if (_screenAR)
        _screenAR->OnShow();
    if (callback)
        callback(true);
    if (_characterManager)
        _characterManager->PlayAnimation(CharacterState::Idle);
}

// Common end of every failed entry. The mode is put back before the callback runs, so the caller
// already finds None.
void RecordManager::Refuse(const std::function<void(bool)>& callback)
{
    // A refused entry leaves no AR mode behind (random calls are held back while it lasts).
    if (auto* modes = ModeControl::Find())
        modes->SetCurrentMode(GameMode::None);
    if (callback)
        callback(false);
}

// Switching off also stops the camera, but switching on does not start it: only Enter opens a
// device.
void RecordManager::SetActiveModel(bool isActive)
{
    if (_container)
        _container->SetActive(isActive);
    if (!isActive)
        StopCamera();
}

bool RecordManager::IsModelActive() const { return _container && _container->ActiveSelf(); }

// Leaves the root and the camera alone, which lets OnAlbum leave the screen without ending the AR
// mode.
void RecordManager::Hide()
{
    if (_screenAR)
        _screenAR->OnHide();
}

void RecordManager::StopCamera()
{
    // Stopped explicitly because CameraTexture hands out the shared pointer: another holder could
    // keep the picture alive after the reset below. The empty pointer also ends the picture wait
    // in Enter.
    if (_webcamTexture)
        _webcamTexture->Stop();
    _webcamTexture.reset();
    if (_previewImage)
        _previewImage->SetTexture(nullptr);
}

// A picture object exists before its first frame, so the version and both sizes must be above
// zero. FitPicture divides by width and height and relies on its callers having checked this.
bool RecordManager::HasPicture() const
{
    return _webcamTexture && _webcamTexture->Version() > 0 && _webcamTexture->Width() > 0 && _webcamTexture->Height() > 0;
}

void RecordManager::Update()
{
    // A camera may turn or change its size while it runs: fit again on every change.
    if (_fittedOnce && HasPicture())
        FitPicture();
}

void RecordManager::FitPicture()
{
    if (!_webcamTexture || !_previewImage)
        return;
    Fitted now { _webcamTexture->Width(), _webcamTexture->Height(), _webcamTexture->RotationAngle(),
        _webcamTexture->IsVerticallyMirrored() };
    // Update calls this on every frame; the widget is touched only when size, rotation or
    // mirroring differ from the last fit.
    if (_fittedOnce && now == _fitted)
        return;
    _fitted = now;
    _fittedOnce = true;

    rotationVector = { 0, 0, -static_cast<float>(now.rotation) };
    wp::Transform& t = _previewImage->GetObject()->GetTransform();
    t.localEulerAngles = rotationVector;
    float aspect = static_cast<float>(now.width) / static_cast<float>(now.height);
    // Brings the angle into 0 to 359, since % keeps the sign in C++: -90 becomes -90 + 360 = 270,
    // and 450 becomes 90. Both count as sideways.
    int quarter = ((now.rotation % 360) + 360) % 360;
    bool sideways = quarter == 90 || quarter == 270;
    // A sideways picture is sized by hand below, so the fitter is set to None and does not compete
    // with that size. An upright one is left to EnvelopeParent.
    if (imageFitter) {
        imageFitter->SetAspectRatio(aspect);
        imageFitter->SetMode(sideways ? wp::AspectMode::None : wp::AspectMode::EnvelopeParent);
    }
    if (sideways) {
        // Turned a quarter, the widget's width runs up the screen: it must cover the canvas with
        // its sides exchanged.
        float scale = std::max(wp::Canvas::kReferenceWidth / static_cast<float>(now.height),
            wp::Canvas::kReferenceHeight / static_cast<float>(now.width));
        // The larger ratio is taken so that neither side falls short. For a 640x480 picture on a
        // canvas of 1080x1920, say, the ratios are 1080/480 = 2.25 and 1920/640 = 3; the size
        // becomes 1920x1440, which after the quarter turn covers 1440 across and 1920 up.
        t.anchorMin = t.anchorMax = { 0.5f, 0.5f };
        t.anchoredPosition = {};
        t.sizeDelta = { static_cast<float>(now.width) * scale, static_cast<float>(now.height) * scale };
    }
    // The mirrored rectangle starts at v = 1 with height -1, so the rows are read in the opposite
    // order and the picture is flipped without touching its pixels.
    _previewImage->SetUvRect(now.mirrored ? fixedRect : defaultRect);
}

// What is not found on this first run stays null, because the flag is set regardless; the other
// methods therefore test these references before use.
void RecordManager::Init()
{
    if (_isInitiazed)
        return;
    GetRuntime().SetMultiTouch(false);
    // The screen comes first: the joystick for the characters and the record button, reached
    // through Button(), are both taken from it.
    if (auto* ui = UIManager::Existing())
        _screenAR = ui->GetScreen<ScreenAR>();
    if (_characterManager)
        _characterManager->Init(_screenAR ? _screenAR->Joystick() : nullptr);
    if (auto* ui = UIManager::Existing())
        _recordPopup = ui->GetPopup<RecordPopup>();
    if (!_recordSaver)
        _recordSaver = GetRuntime().FindObjectOfType<RecordSaver>();
    if (auto* button = Button())
        button->Init(_videoLength);
    // An existing frame source on this object is reused, and one is added only if there is none.
    cameraInput = GetObject()->GetComponent<wp::CameraFrameSource>();
    if (!cameraInput)
        cameraInput = GetObject()->AddComponent<wp::CameraFrameSource>();
    _isInitiazed = true;
}

// Without an AR screen nothing is connected, not even the popup's events. Each connection is kept
// in _screenEvents for OnDisable.
void RecordManager::OnEnable()
{
    Init();
    if (!_screenAR)
        return;
    _screenEvents.push_back(_screenAR->OnAttackButtonClickedEvent.AddListener([this] { OnAttack(); }));
    _screenEvents.push_back(_screenAR->OnDanceButtonClickedEvent.AddListener([this] { OnDance(); }));
    _screenEvents.push_back(_screenAR->OnAlbumButtonClickedEvent.AddListener([this] { OnAlbum(); }));
    if (auto* button = Button()) {
        _screenEvents.push_back(button->onStartRecord.AddListener([this] { StartRecord(); }));
        _screenEvents.push_back(button->onStopRecord.AddListener([this] { StopRecord(); }));
    }
    if (_recordPopup) {
        _screenEvents.push_back(_recordPopup->OnSaveRecord.AddListener([this](const std::string& name) { SaveRecord(name); }));
        _screenEvents.push_back(_recordPopup->OnCancelRecord.AddListener([this] { DeleteRecord(); }));
    }
}

void RecordManager::OnDisable()
{
    // Dropping the connections ends them; otherwise the next OnEnable would add a second set and
    // each click would be handled twice.
    _screenEvents.clear();
}

void RecordManager::OnAttack()
{
    if (_characterManager)
        _characterManager->PlayAnimation(CharacterState::Attack);
}

void RecordManager::OnDance()
{
    if (_characterManager)
        _characterManager->PlayAnimation(CharacterState::Dance);
}

// Puts the character back to Idle and hides the AR screen before the album opens. Without an album
// store the album is given an empty list.
void RecordManager::OnAlbum()
{
    if (_characterManager)
        _characterManager->PlayAnimation(CharacterState::Idle);
    Hide();
    auto* ui = UIManager::Existing();
    if (!ui)
        return;
    if (auto* album = ui->ShowScreen<AlbumRecordScreen>())
        album->SetData(_recordSaver ? _recordSaver->Records() : std::vector<RecordData> {});
}

RecordButton* RecordManager::Button() const { return _screenAR ? _screenAR->GetRecordButton() : nullptr; }

// RecordSaver accepts only files that begin with "recording_" and end in ".mp4", so the prefix
// must change in both places. Fixed widths (month 3 as 03, millisecond 7 as 007) make the names
// sort by time.
std::string RecordManager::NewClipStem() const
{
    const wp::DateTime now = GetRuntime().Now();
    return fmt::format("recording_{:04d}_{:02d}_{:02d}_{:02d}_{:02d}_{:02d}_{:03d}", now.year, now.month, now.day, now.hour,
        now.minute, now.second, now.millisecond);
}

void RecordManager::StartRecord()
{
    // Whatever the last clip was, it is not this one: a stop after a failed start must find
    // nothing to save or delete.
    _currentRecordPath.clear();
    // The screen's other buttons stay off while a clip is made. AbandonStart, FinishRecording and
    // a StopRecord without a recorder turn them on again.
    if (_screenAR)
        _screenAR->SetActiveButtons(false);
    if (recorder || _stopping.IsRunning()) {
        // The previous clip is still being written; it keeps its recorder.
        wp::Log::Error("Recording could not start: the previous clip is still being written");
        if (auto* button = Button()) {
            button->ResetToIdle();
            button->SetEnableInteractable(false);
        }
        return;
    }
    // The frame source is set by Init, so it is null if recording is asked for before that.
    if (!cameraInput) {
        AbandonStart("no camera view to record");
        return;
    }
    const auto* timing = GetRuntime().GetServices().Find<wp::VideoTimingSetting>();
    wp::Mp4RecorderOptions options;
    options.width = videoWidth;
    options.height = videoHeight;
    options.pixelFormat = "bgra";
    // A virtual clock runs faster than real time: wait for the encoder rather than drop frames.
    options.waitForFreeFrame = !timing || timing->timing == wp::VideoTiming::Virtual;
    recorder = std::make_unique<wp::Mp4Recorder>(GetRuntime().Dispatcher(), options);
    // Kept only to compare addresses in the callback, which may come after this recorder was
    // replaced; it is never dereferenced there.
    wp::Mp4Recorder* started = recorder.get();
    const bool ok = recorder->Start(GetRuntime().GetPaths().persistentDataPath, NewClipStem(),
        WhileAlive([this, started](const wp::Mp4RecordingResult& result) {
            // The answer of a recorder that is no longer this manager's (or of a good start) needs
            // nothing; a failed start is undone here, unless the stop already took it in.
            if (result.ok || recorder.get() != started || _stopping.IsRunning())
                return;
            AbandonStart(result.error);
            if (result.outOfSpace)
                TellNotEnoughSpace();
        }));
    // A false return is a failure known at once; one found later arrives through the callback
    // above. Both end in AbandonStart.
    if (!ok) {
        AbandonStart("the recorder could not be started");
        return;
    }
    // Frames are fed in only after a good start. The source gets a raw pointer, so it must be
    // detached before the recorder is destroyed.
    cameraInput->Attach(recorder.get());
    // Holds the start time for now; FinishRecording turns it into the clip's length.
    _recordTime = GetRuntime().GetTime().unscaledTime;
}

void RecordManager::TellNotEnoughSpace()
{
    constexpr const char* key = "not_enough_space";
    auto& services = GetRuntime().GetServices();
    auto* texts = services.Find<wp::Localization>();
    // Falls back to the English sentence when there is no localization service or it lacks the
    // key.
    const std::string text = texts && texts->HasKey(key) ? texts->Translate(key) : "Not enough space to save the video";
    if (auto* toasts = services.Find<wp::Toasts>())
        toasts->Show(text, wp::ToastDuration::Long);
    else
        wp::Log::Warning("No toast service for: {}", text);
}

// Takes back what StartRecord did, so that the next press can start afresh.
void RecordManager::AbandonStart(const std::string& reason)
{
    wp::Log::Error("Recording could not start: {}", reason);
    // Detached before the reset below, because the source still points at the recorder.
    if (cameraInput)
        cameraInput->Detach();
    recorder.reset();
    _currentRecordPath.clear();
    if (auto* button = Button())
        button->ResetToIdle();
    if (_screenAR)
        _screenAR->SetActiveButtons(true);
}

void RecordManager::StopRecord()
{
    // Locked until SaveRecord or DeleteRecord unlocks it, so that no new clip starts while the
    // last one waits for its name.
    if (auto* button = Button())
        button->SetEnableInteractable(false);
    if (!recorder) {
        // The start failed and was undone: nothing to finish.
        if (auto* button = Button())
            button->SetEnableInteractable(true);
        if (_screenAR)
            _screenAR->SetActiveButtons(true);
        return;
    }
    _stopping = StartRoutine(FinishRecording());
}

wp::Routine RecordManager::FinishRecording()
{
    // Cuts off the frames before Finish, so none reach a recorder that is closing its file.
    if (cameraInput)
        cameraInput->Detach();
    // Start time becomes length: started at 40 s and stopped at 47.5 s gives 7.5. Taken before the
    // wait, so the time spent finishing the file does not count.
    _recordTime = GetRuntime().GetTime().unscaledTime - _recordTime;
    // A leftover result would end the wait below before this clip's own answer arrives.
    _finished.reset();
    recorder->Finish(WhileAlive([this](const wp::Mp4RecordingResult& result) {
        _finished = std::make_unique<wp::Mp4RecordingResult>(result);
    }));
    co_await wp::WaitUntil([this] { return _finished != nullptr; });
    // Released only after the answer has come. From here IsRecording is false, before the popup
    // shows.
    recorder.reset();
    const wp::Mp4RecordingResult result = *_finished;
    _finished.reset();
    if (!result.ok) {
        // The recorder has deleted what it wrote: never offer a broken clip for saving.
        wp::Log::Error("Recording failed: {}", result.error);
        if (result.outOfSpace)
            TellNotEnoughSpace();
        _currentRecordPath.clear();
        if (auto* button = Button())
            button->ResetToIdle();
    } else {
        // The one place where the path is set, so SaveRecord and DeleteRecord find a clip only
        // after a good finish.
        _currentRecordPath = result.path.string();
        if (result.framesDropped > 0)
            wp::Log::Warning("Recording kept {} frames and dropped {}", result.framesWritten, result.framesDropped);
        // A clip of exactly 1 s is deleted, one of 1.2 s is offered. Without a popup nobody could
        // name the clip, so it is deleted whatever its length. DeleteRecord also unlocks the
        // record button.
        if (_recordTime > 1 && _recordPopup)
            _recordPopup->OnShow();
        else
            DeleteRecord();
    }
    if (_screenAR)
        _screenAR->SetActiveButtons(true);
}

void RecordManager::SaveRecord(const std::string& name)
{
    if (_currentRecordPath.empty()) {
        wp::Log::Warning("No recording to save");
    } else if (_recordSaver) {
        _recordSaver->AddRecord(name, _currentRecordPath);
    } else {
        // The file stays in the data folder, where RecoverUnlisted looks when an album store next
        // starts.
        wp::Log::Error("Recording not listed: no album store in this scene");
    }
    _currentRecordPath.clear();
    if (auto* button = Button())
        button->SetEnableInteractable(true);
}

void RecordManager::DeleteRecord()
{
    // A file already gone is no error. If the removal fails it is logged, and the path is
    // forgotten all the same.
    if (!_currentRecordPath.empty() && wp::FileStore::Exists(_currentRecordPath))
        if (auto removed = wp::FileStore::RemoveAll(_currentRecordPath); !removed)
            wp::Log::Error("Recording {} could not be deleted: {}", _currentRecordPath, removed.error());
    _currentRecordPath.clear();
    if (auto* button = Button())
        button->SetEnableInteractable(true);
}
