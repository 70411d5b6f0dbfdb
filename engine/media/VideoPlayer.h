#pragma once
#include "engine/core/Component.h"
#include "engine/media/VideoTexture.h"
#include "engine/media/VideoTiming.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wp {

class AudioMixerGroup;
class AudioSource;

// Plays one video file on an object: pictures into Texture() (show it with a RawImage), the clip's
// sound through an AudioSource on the same object, in the mixer group set with SetOutputGroup.
//
// Opening and decoding run on a worker thread of the player; what they report (prepared, errors)
// reaches the callbacks on the main thread through the runtime's dispatcher, and the end of the
// clip is noticed in the player's Update. Timing (VideoTiming): in the window pictures follow the
// sound the device has played; headless they follow the virtual clock and the main thread waits
// for the decoder when it needs a picture, so a clip's end arrives at its duration on the virtual
// clock on any machine. Decoding that has not caught up counts as pending dispatcher work
// (the automation `settle` command waits for it).
//
// Each call on the player that a person would notice is reported as a `video` event with the
// source's file name: prepare, play, pause, stop, ended, error. Errors are also logged:
// "Video error: <file name>: <reason>".
//
// State: setting a source stops the player; Prepare opens it; Play prepares when needed and plays
// as soon as the clip is prepared; Pause keeps the position and Play continues from it; Stop
// rewinds to the start (the last picture stays until ClearTexture). A clip that reaches its end
// reports it and, when looping, plays again from the start, otherwise stops at its end.
class VideoPlayer : public Component {
public:
    using Callback = std::function<void(VideoPlayer&)>;
    using ErrorCallback = std::function<void(VideoPlayer&, const std::string& reason)>;

    VideoPlayer();
    ~VideoPlayer() override;

    // The file to play; stops the player and closes the previous file. Does not prepare.
    void SetSource(std::filesystem::path path);
    const std::filesystem::path& Source() const { return _source; }
    // The source's file name, as events and log lines name it.
    std::string SourceName() const;

    // Opens the source and decodes its first pictures in the background; prepareCompleted (or
    // errorReceived) follows on the main thread. Does nothing while prepared or preparing.
    void Prepare();
    bool IsPrepared() const;
    // Plays from the current position (the start after Stop or at the end); prepares first when
    // needed and starts as soon as the clip is prepared.
    void Play();
    void Pause();
    void Stop();
    // Stops and lets go of everything an open clip holds (the decoder and its thread, the
    // pictures decoded ahead, the clip's sound) until the next Prepare or Play, which opens the
    // source again. The source and the picture on screen stay. For views that are hidden.
    void Release();
    // True while playing or waiting for the clip to be prepared in order to play.
    bool IsPlaying() const;
    bool IsPaused() const;

    // Seconds into the clip.
    double Time() const;
    // The clip's duration in seconds; 0 until prepared.
    double Length() const;
    // The clip's picture size; 0 until prepared.
    int Width() const;
    int Height() const;

    bool IsLooping() const { return _loop; }
    void SetLooping(bool loop);

    // Sound: the group (null: master), mute and volume of the player's audio source.
    void SetOutputGroup(AudioMixerGroup* group);
    void SetMute(bool mute);
    bool Mute() const;
    void SetVolume(float volume);
    AudioSource* Audio() const { return _audio; }

    // Bytes of the pictures the player holds besides the one on screen: those decoded ahead and
    // the buffers kept for the next ones. Bounded by picture size (fewer for a large clip); 0 once
    // released.
    size_t BufferedPictureBytes() const;

    // The target picture; always the same object for a player.
    const std::shared_ptr<VideoTexture>& Texture() const { return _texture; }
    // Transparent black, so the previous clip's picture is not shown while a new one prepares.
    void ClearTexture();

    // From the runtime's VideoTimingSetting unless set here.
    VideoTiming Timing() const;
    void SetTiming(VideoTiming timing) { _timing = timing; }

    // One listener each (setting replaces); all run on the main thread.
    void SetPrepareCompleted(Callback callback) { _prepareCompleted = std::move(callback); }
    // The clip reached its end (at the end of every pass when looping).
    void SetLoopPointReached(Callback callback) { _loopPointReached = std::move(callback); }
    void SetErrorReceived(ErrorCallback callback) { _errorReceived = std::move(callback); }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Session;
    void Close();
    // Tells the worker whether pictures are being consumed (how far ahead to decode).
    void SetSessionPlaying(bool playing);
    AudioSource* Sound();
    void EmitEvent(const char* action);
    void ReportError(const std::string& reason);
    // Takes in what the worker reported (prepared, failed).
    void Poll();
    void WaitUntilPrepared();
    void OnPrepared();
    void StartPlayback();
    void Rewind();
    void ShowPictureAt(double time);
    void ReachEnd();

    std::filesystem::path _source;
    std::shared_ptr<Session> _session;
    std::shared_ptr<VideoTexture> _texture;
    AudioSource* _audio { nullptr };
    std::optional<VideoTiming> _timing;
    bool _loop { false };
    bool _playRequested { false };
    bool _playing { false };
    bool _paused { false };
    bool _prepared { false };
    bool _atEnd { false };
    double _time { 0 };
    // Passes of a looping clip, so pictures decoded ahead for the next pass wait their turn.
    int _pass { 0 };
    int64_t _startFrame { -1 };
    Callback _prepareCompleted;
    Callback _loopPointReached;
    ErrorCallback _errorReceived;
};

} // namespace wp
