#pragma once
#include "engine/core/Mutex.h"
#include "engine/media/AudioClip.h"

#include <cstdint>
#include <memory>

namespace wp {

class AudioMixer;
class AudioMixerGroup;

// The playback state of one AudioSource, shared between the source (main thread) and the mixer
// (audio thread). Not for use outside engine/media: app code talks to AudioSource.
//
// Everything is guarded by `mutex`; the main thread holds it only for a few field updates, so the
// audio callback never waits long. Positions count frames at kAudioSampleRate, which keeps clip
// ends exact under a virtual clock.
struct AudioVoice {
    enum class State { Stopped, Playing, Paused };

    Mutex mutex;
    std::shared_ptr<const AudioClip> clip WP_GUARDED_BY(mutex);
    State state WP_GUARDED_BY(mutex) { State::Stopped };
    int64_t position WP_GUARDED_BY(mutex) { 0 }; // next frame to play
    int64_t delay WP_GUARDED_BY(mutex) { 0 };    // frames of silence left before a delayed start
    bool loop WP_GUARDED_BY(mutex) { false };
    bool mute WP_GUARDED_BY(mutex) { false };
    float volume WP_GUARDED_BY(mutex) { 1.f };
    const AudioMixerGroup* group WP_GUARDED_BY(mutex) { nullptr };
    // Times a non-looping clip ran to its end; the source turns changes into Ended reports.
    uint64_t ends WP_GUARDED_BY(mutex) { 0 };
    // The mixer that advances this voice, or null when the source advances it itself.
    AudioMixer* mixer WP_GUARDED_BY(mutex) { nullptr };

    // Plays `frames` frames: adds them into `out` (interleaved stereo) scaled by gain, or only
    // moves the position when out is null or gain is 0.
    void Render(float* out, int64_t frames, float gain) WP_REQUIRES(mutex);
};

} // namespace wp
