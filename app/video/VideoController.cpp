/*
 * Turns play requests into calls on one video player, which Bind finds or adds the first time an
 * operation needs it. SetClip and SetUrl check the name, then either set a source and prepare it
 * or hand over to RefuseSource, which leaves the source empty. The play calls test for that empty
 * source, so a refused clip starts nothing. The end listener lives in the controller, not the
 * player, so it can change between clips without subscribing again.
 */
#include "app/video/VideoController.h"

#include "app/video/DownloadManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/RawImage.h"
#include "framework/AudioManager.h"

void VideoController::Awake() { Bind(); }

void VideoController::Bind()
{
    if (_bound)
        return;
    // Set before the rest because ApplySoundSwitch, called below, calls Bind again; with the flag
    // still false the two would recurse without end.
    _bound = true;
    // A player assigned by the view is kept, so it has to be assigned before the first call that
    // reaches Bind.
    if (!_videoPlayer) {
        _videoPlayer = GetObject()->GetComponent<wp::VideoPlayer>();
        if (!_videoPlayer)
            _videoPlayer = GetObject()->AddComponent<wp::VideoPlayer>();
    }
    // Subscribed once for the controller's life: the end calls whoever the last play call named.
    _videoPlayer->SetLoopPointReached([this](wp::VideoPlayer&) {
        // The listener is not cleared after it runs: it fires at each later end too, until a play
        // call replaces it or RemoveEndedAction empties it.
        if (playbackEndedAction) {
            auto action = playbackEndedAction; // the listener may replace itself
            action();
        }
    });
    if (auto* mixer = GetRuntime().GetServices().Find<wp::AudioMixer>())
        _videoPlayer->SetOutputGroup(&mixer->Sounds());
    ApplySoundSwitch();
}

// Polled, so a sound switch changed in the middle of a clip takes effect without anyone telling
// the controller.
void VideoController::Update() { ApplySoundSwitch(); }

void VideoController::ApplySoundSwitch()
{
    Bind();
    bool mute = false;
    if (AudioManager* audio = AudioManager::Find()) {
        const auto& stored = audio->GetStoredSwitches();
        // Either source can mute. An unset isSoundOn counts as on: with IsMuteSound false, only a
        // getter that is set and returns false mutes.
        mute = audio->IsMuteSound() || (stored.isSoundOn && !stored.isSoundOn());
    }
    if (_videoPlayer && _videoPlayer->Mute() != mute)
        _videoPlayer->SetMute(mute);
}

void VideoController::SetTargetImage(wp::RawImage* image)
{
    Bind();
    if (image && _videoPlayer)
        image->SetTexture(_videoPlayer->Texture());
}

wp::VideoClip VideoController::ShippedClip(const std::string& name)
{
    if (!DownloadManager::IsPlainFileName(name))
        return {};
    return { wp::Runtime::Current().GetPaths().contentPath / "videos" / name };
}

void VideoController::RefuseSource(const std::string& name, const std::string& reason)
{
    // Uses the player without Bind; SetClip and SetUrl have already bound it through
    // ApplySoundSwitch.
    wp::Log::Error("Video error: {}: {}", name, reason);
    GetRuntime().Events().Emit("video", { { "action", "error" }, { "source", name }, { "reason", reason } });
    _videoPlayer->SetSource({});
}

void VideoController::SetClip(const wp::VideoClip& clip)
{
    ApplySoundSwitch();
    if (clip.Empty())
        return RefuseSource("", "no shipped clip");
    // A shipped clip lies in the content's videos folder; a name from a table that climbs out of
    // it ("../") is refused however the path was built.
    const auto shipped = (GetRuntime().GetPaths().contentPath / "videos").lexically_normal();
    // Normalizing works on the text of the path: "videos/../a.mp4" becomes "a.mp4", whose parent
    // is no longer the videos folder, so it is refused.
    const auto path = clip.path.lexically_normal();
    if (path.parent_path() != shipped || !DownloadManager::IsPlainFileName(path.filename().string()))
        return RefuseSource(clip.Name(), "not a shipped clip");
    _videoPlayer->SetSource(clip.path);
    _videoPlayer->Prepare();
}

void VideoController::SetUrl(const std::string& filename)
{
    ApplySoundSwitch();
    // Done before the name check, so a refused name does not leave the previous clip playing or on
    // screen.
    _videoPlayer->Stop();
    _videoPlayer->ClearTexture();
    if (!DownloadManager::IsPlainFileName(filename))
        return RefuseSource(filename, "not a plain file name");
    _videoPlayer->SetSource(GetRuntime().GetPaths().persistentDataPath / "videos" / filename);
    _videoPlayer->Prepare();
}

void VideoController::SetEndListener(std::function<void()> callback) { playbackEndedAction = std::move(callback); }

void VideoController::PlayCurrent(std::function<void()> callback)
{
    ApplySoundSwitch();
    // An omitted callback still replaces the listener, so the one of an earlier clip cannot fire
    // for this one.
    SetEndListener(std::move(callback));
    _videoPlayer->Stop();
    if (!_videoPlayer->Source().empty())
        _videoPlayer->Play();
}

void VideoController::PlayClip(const wp::VideoClip& clip, std::function<void()> callback)
{
    SetClip(clip);
    SetEndListener(std::move(callback));
    if (!_videoPlayer->Source().empty())
        _videoPlayer->Play();
}

void VideoController::PlayUrl(const std::string& url, std::function<void()> callback)
{
    SetUrl(url);
    SetEndListener(std::move(callback));
    if (!_videoPlayer->Source().empty())
        _videoPlayer->Play();
}

void VideoController::PauseVideo()
{
    Bind();
    _videoPlayer->Pause();
}

void VideoController::ResumeVideo()
{
    Bind();
    // No Stop first, unlike PlayCurrent and ReplayVideo, so a paused clip goes on instead of
    // starting over.
    if (!_videoPlayer->Source().empty())
        _videoPlayer->Play();
}

void VideoController::StopVideo()
{
    Bind();
    _videoPlayer->Stop();
}

void VideoController::ReleaseVideo()
{
    Bind();
    _videoPlayer->Release();
    // Released when its view goes: the last picture goes too (the next clip puts up its own).
    _videoPlayer->ClearTexture();
}

// Unlike PlayCurrent, keeps the end listener that is already set.
void VideoController::ReplayVideo()
{
    Bind();
    _videoPlayer->Stop();
    if (!_videoPlayer->Source().empty())
        _videoPlayer->Play();
}

void VideoController::RemoveEndedAction() { playbackEndedAction = nullptr; }
