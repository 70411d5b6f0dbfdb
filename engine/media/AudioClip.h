#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wp {

// The one sample format of the audio path: clips are converted to it when they are loaded, and the
// mixer writes it, so mixing is a plain multiply-add with no conversion on the audio thread.
inline constexpr int kAudioSampleRate = 48000;
inline constexpr int kAudioChannels = 2;

// Decoded sound, immutable once made: float samples at kAudioSampleRate, interleaved stereo, or
// mono for a mono sound (played on both channels: half the memory for the same sound).
// Shared between sources (std::shared_ptr<const AudioClip>), so one decoded sound can play on
// many sources at once.
class AudioClip {
public:
    // samples: interleaved L/R pairs (channels 2) or one sample per frame (channels 1); a
    // trailing partial frame is dropped.
    AudioClip(std::string name, std::vector<float> samples, int channels = kAudioChannels);

    // The file name without folder and extension ("click" for "sounds/click.ogg").
    const std::string& Name() const { return _name; }
    int64_t Frames() const { return _frames; }
    // 1 (mono) or 2 (stereo).
    int Channels() const { return _channels; }
    double Length() const { return static_cast<double>(_frames) / kAudioSampleRate; }
    std::span<const float> Samples() const { return { _samples.data(), static_cast<size_t>(_frames) * _channels }; }

private:
    std::string _name;
    std::vector<float> _samples;
    int _channels { kAudioChannels };
    int64_t _frames { 0 };
};

} // namespace wp
