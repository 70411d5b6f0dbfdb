/*
 * Builds a clip from ready samples in one of two storage forms, float or 16-bit, and leaves the
 * other vector empty.
 */
#include "engine/media/AudioClip.h"

namespace wp {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels)
    : _name(std::move(name))
    , _samples(std::move(samples))
    , _channels(channels == 1 ? 1 : kAudioChannels)
    , _frames(static_cast<int64_t>(_samples.size() / static_cast<size_t>(_channels)))
{
    // Five stereo samples make 5 / 2 = 2 whole frames, so the buffer shrinks to 4 samples.
    _samples.resize(static_cast<size_t>(_frames) * _channels);
    _samples.shrink_to_fit();
}

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels)
    : _name(std::move(name))
    , _pcm16(std::move(samples))
    , _channels(channels == 1 ? 1 : kAudioChannels)
    , _frames(static_cast<int64_t>(_pcm16.size() / static_cast<size_t>(_channels)))
{
    _pcm16.resize(static_cast<size_t>(_frames) * _channels);
    _pcm16.shrink_to_fit();
}

} // namespace wp
