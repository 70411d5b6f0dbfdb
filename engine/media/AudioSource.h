#pragma once
#include "engine/core/Component.h"
#include "engine/media/AudioClip.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace wp {

class AudioMixer;
class AudioMixerGroup;
struct AudioVoice;

// What happened to a source's playback, for an observer (see AudioSource::SetObserver).
enum class AudioPlaybackEvent {
    Played,   // Play or PlayDelayed (isPlaying turned or stayed true)
    Paused,
    Unpaused,
    Stopped,  // Stop, a new clip while playing, or the source's object deactivated
    Ended,    // a non-looping clip ran to its end by itself
};

// Plays one clip on an object, routed to a mixer group.
//
// The source plays through the AudioMixer service of its runtime, found when the component is
// created (or at the next Play when there was none yet). Without a mixer it still plays, silently,
// and follows real time in its own Update, so positions and clip ends behave the same either way.
// Audio runs on real time: the game time scale does not affect it.
//
// Position semantics: Stop rewinds to 0; Pause keeps the position; a clip that ends by itself stays
// at its end (Time() == ClipLength()) until played again; Play resumes from the current position,
// except while already playing or at the end, where it starts over from 0; a new clip rewinds.
class AudioSource : public Component {
public:
    // Runs on the main thread: at once for calls on the source, and from the source's next Update
    // for Ended (the mixer notices the end on the audio thread). The audio manager uses it to
    // report "sound" events; a source has one observer.
    using Observer = std::function<void(AudioSource&, AudioPlaybackEvent)>;

    AudioSource();
    ~AudioSource() override;

    // Stops playback (reporting Stopped if it was playing) and rewinds.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
    double ClipLength() const { return _clip ? _clip->Length() : 0.0; }

    // Does nothing without a clip; logs a warning when the source or its object is disabled.
    void Play();
    // Like Play, but sound starts after `delay` seconds; IsPlaying is true during the wait.
    void PlayDelayed(double delay);
    void Pause();
    void UnPause();
    void Stop();
    bool IsPlaying() const;

    // Seconds into the clip; setting it seeks (clamped to [0, ClipLength()]), also while stopped,
    // so that the next Play starts there.
    double Time() const;
    void SetTime(double seconds);

    bool Loop() const;
    void SetLoop(bool loop);
    // Silences at once while the position keeps advancing; unmuting does not restart.
    bool Mute() const;
    void SetMute(bool mute);
    // 0..1 (clamped).
    float Volume() const;
    void SetVolume(float volume);

    // A group of the mixer (mixer.Music(), mixer.Sounds()); null routes straight to master.
    AudioMixerGroup* OutputGroup() const { return _group; }
    void SetOutputGroup(AudioMixerGroup* group);

    void SetObserver(Observer observer) { _observer = std::move(observer); }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StartPlayback(double delay);
    void AttachToMixer();
    void DetachFromMixer();
    // Reports ends that happened since the last look, before anything newer is reported.
    void ReportEnds();
    void Notify(AudioPlaybackEvent event);

    std::shared_ptr<AudioVoice> _voice;
    std::shared_ptr<const AudioClip> _clip;
    AudioMixerGroup* _group { nullptr };
    Observer _observer;
    uint64_t _endsReported { 0 };
    // Running totals of the self-advanced clock (no mixer), rounded like AudioMixer::Advance.
    double _selfSeconds { 0 };
    int64_t _selfFrames { 0 };
};

} // namespace wp
