#include "engine/media/AudioVoice.h"

#include <algorithm>

namespace wp {

void AudioVoice::Render(float* out, int64_t frames, float gain)
{
    if (state != State::Playing || !clip || frames <= 0)
        return;
    if (delay > 0) {
        const int64_t wait = std::min(delay, frames);
        delay -= wait;
        frames -= wait;
        if (out)
            out += wait * kAudioChannels;
        if (frames == 0)
            return;
    }

    const int64_t total = clip->Frames();
    // Checked after every step so that a clip ending exactly on a block boundary reports stopped
    // at once rather than one block late.
    auto reachedEnd = [&] {
        if (position < total)
            return false;
        if (loop && total > 0) {
            position = 0;
            return false;
        }
        state = State::Stopped;
        position = total;
        delay = 0;
        ++ends;
        return true;
    };
    if (reachedEnd())
        return;

    const float* data = clip->Samples().data();
    const bool mono = clip->Channels() == 1;
    const bool audible = out && gain != 0.f;
    while (frames > 0) {
        const int64_t chunk = std::min(frames, total - position);
        if (audible && mono) {
            const float* src = data + position;
            for (int64_t i = 0; i < chunk; ++i) {
                const float v = src[i] * gain;
                out[i * 2] += v;
                out[i * 2 + 1] += v;
            }
        } else if (audible) {
            const float* src = data + position * kAudioChannels;
            const int64_t n = chunk * kAudioChannels;
            for (int64_t i = 0; i < n; ++i)
                out[i] += src[i] * gain;
        }
        if (out)
            out += chunk * kAudioChannels;
        position += chunk;
        frames -= chunk;
        if (reachedEnd())
            return;
    }
}

} // namespace wp
