#pragma once
#include "engine/core/Mutex.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioMixerGroup.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wp {

class AudioTap;
struct AudioVoice;

// Mixes every playing AudioSource into interleaved stereo float at 48 kHz, through the music and
// sounds groups and the master group.
//
// The backend creates one mixer at start-up and provides it as a service
// (runtime.GetServices().Provide<AudioMixer>(mixer)); sources find it there. Then either
//   - the SDL backend opens an audio device with SampleRate / Channels / float samples and calls
//     Mix() from the device callback (any thread), or
//   - the headless backend calls Advance(realDelta) once per frame, so that positions and clip
//     ends follow the virtual clock exactly.
// Use one of the two on a mixer, not both. Close the audio device before the mixer is destroyed.
// Audio runs on real time: the game time scale does not slow it down.
class AudioMixer {
public:
    static constexpr int SampleRate = kAudioSampleRate;
    static constexpr int Channels = kAudioChannels;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    AudioMixerGroup& Master() { return _master; }
    AudioMixerGroup& Music() { return _music; }
    AudioMixerGroup& Sounds() { return _sounds; }

    // Writes frames * Channels samples to out, clamped to [-1, 1], and moves every playing source
    // on by that many frames. Safe to call from the audio device thread while the main thread
    // changes sources.
    void Mix(float* out, int frames);

    // Mixes `seconds` of audio and drops it. Rounds on the running total, so many small steps add
    // up to exactly the same frames as one large one (60 steps of 1/60 s are 48000 frames).
    void Advance(double seconds);

    // A copy of every block mixed from now on goes into the tap (a recording's sound), until
    // RemoveTap. One tap at a time: a new one replaces the last. Main thread.
    void AddTap(std::shared_ptr<AudioTap> tap);
    void RemoveTap(const AudioTap* tap);

private:
    friend class AudioSource;
    void Attach(const std::shared_ptr<AudioVoice>& voice);
    void Detach(const AudioVoice* voice);

    Mutex _mutex; // held for one block of mixing
    std::vector<std::shared_ptr<AudioVoice>> _voices WP_GUARDED_BY(_mutex);
    std::shared_ptr<AudioTap> _tap WP_GUARDED_BY(_mutex); // so it is attached between two blocks
    AudioMixerGroup _master { "Master", nullptr };
    AudioMixerGroup _music { "Music", &_master };
    AudioMixerGroup _sounds { "Sounds", &_master };

    // Advance() only (main thread).
    double _advancedSeconds { 0 };
    int64_t _advancedFrames { 0 };
    std::vector<float> _scratch;
};

} // namespace wp
