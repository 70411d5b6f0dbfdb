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

// Decoded sound, immutable once made: samples at kAudioSampleRate, interleaved stereo, or mono
// for a mono sound (played on both channels: half the memory for the same sound). Sounds decoded
// from files keep 16-bit samples (what the files hold; half the memory of float), clips made in
// code keep the floats they were given; the mixer reads both.
// Shared between sources (std::shared_ptr<const AudioClip>), so one decoded sound can play on
// many sources at once.
class AudioClip {
public:
    // samples: interleaved L/R pairs (channels 2) or one sample per frame (channels 1); a
    // trailing partial frame is dropped.
    AudioClip(std::string name, std::vector<float> samples, int channels = kAudioChannels);
    // 16-bit samples, full scale 32768.
    AudioClip(std::string name, std::vector<int16_t> samples, int channels);

    // The file name without folder and extension ("click" for "sounds/click.ogg").
    const std::string& Name() const { return _name; }
    int64_t Frames() const { return _frames; }
    // 1 (mono) or 2 (stereo).
    int Channels() const { return _channels; }
    double Length() const { return static_cast<double>(_frames) / kAudioSampleRate; }
    // One of the two is empty: float samples, or 16-bit ones.
    std::span<const float> Samples() const { return { _samples.data(), _samples.size() }; }
    std::span<const int16_t> Samples16() const { return { _pcm16.data(), _pcm16.size() }; }
    // A sample as float (-1 … 1) whatever the clip keeps.
    float Sample(int64_t frame, int channel) const
    {
        const size_t i = static_cast<size_t>(frame) * _channels + static_cast<size_t>(channel);
        return _pcm16.empty() ? _samples[i] : static_cast<float>(_pcm16[i]) * (1.f / 32768.f);
    }
    // Bytes of samples held.
    size_t Bytes() const { return _samples.size() * sizeof(float) + _pcm16.size() * sizeof(int16_t); }

private:
    std::string _name;
    std::vector<float> _samples;
    std::vector<int16_t> _pcm16;
    int _channels { kAudioChannels };
    int64_t _frames { 0 };
};

} // namespace wp
