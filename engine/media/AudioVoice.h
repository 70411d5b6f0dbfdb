#pragma once
#include "engine/media/AudioClip.h"

#include <cstdint>
#include <memory>
#include <mutex>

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

    std::mutex mutex;
    std::shared_ptr<const AudioClip> clip;
    State state { State::Stopped };
    int64_t position { 0 }; // next frame to play
    int64_t delay { 0 };    // frames of silence left before a delayed start
    bool loop { false };
    bool mute { false };
    float volume { 1.f };
    const AudioMixerGroup* group { nullptr };
    // Times a non-looping clip ran to its end; the source turns changes into Ended reports.
    uint64_t ends { 0 };
    // The mixer that advances this voice, or null when the source advances it itself.
    AudioMixer* mixer { nullptr };

    // Plays `frames` frames: adds them into `out` (interleaved stereo) scaled by gain, or only
    // moves the position when out is null or gain is 0. Caller holds `mutex`.
    void Render(float* out, int64_t frames, float gain);
};

} // namespace wp
