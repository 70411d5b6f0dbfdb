/*
 * Builds a clip, cutting its samples to whole stereo frames: 7 floats become 3 frames, 6 floats.
 */
#include "engine/media/AudioClip.h"

namespace wp {

// _samples is declared before _frames, so the frame count reads the vector already moved in.
AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : _name(std::move(name))
    , _samples(std::move(samples))
    , _frames(static_cast<int64_t>(_samples.size() / kAudioChannels))
{
    _samples.resize(static_cast<size_t>(_frames) * kAudioChannels);
    _samples.shrink_to_fit();
}

} // namespace wp
