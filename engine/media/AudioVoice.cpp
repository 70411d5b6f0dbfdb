/*
 * Mixes one voice's clip into a stereo buffer by adding to what is already there, so several
 * voices can share one output. Render first uses up the start delay, then copies runs of frames up
 * to the clip's end, where it either wraps to the start or stops the voice. The caller holds the
 * voice's mutex throughout, and position and delay carry over to the next call.
 */
#include "engine/media/AudioVoice.h"

#include <algorithm>

namespace wp {

namespace {
    // Adds chunk frames of src (Channels per frame, scaled by gain) into interleaved stereo out.
    template <int Channels, typename Sample>
    void AddInto(float* out, const Sample* src, int64_t chunk, float gain)
    {
        static_assert(kAudioChannels == 2);
        if constexpr (Channels == 1) {
            for (int64_t i = 0; i < chunk; ++i) {
                const float v = static_cast<float>(src[i]) * gain;
                out[i * 2] += v;
                out[i * 2 + 1] += v;
            }
        } else {
            for (int64_t i = 0; i < chunk * 2; ++i)
                out[i] += static_cast<float>(src[i]) * gain;
        }
    }
}

void AudioVoice::Render(float* out, int64_t frames, float gain)
{
    if (state != State::Playing || !clip || frames <= 0)
        return;
    // With a delay of 300 and 512 frames asked, 300 frames of out are left untouched and the clip
    // plays in the other 212.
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
    auto reachedEnd = [&]() WP_REQUIRES(mutex) {
        if (position < total)
            return false;
        // An empty clip stops even when looping; wrapping it would leave the loop below with
        // chunks of 0 frames forever.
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

    const float* floats = clip->Samples().data();
    const int16_t* shorts = clip->Samples16().data();
    const int channels = clip->Channels();
    const bool audible = out && gain != 0.f;
    while (frames > 0) {
        // Never runs past the clip's end: at position 900 of a looping 1000-frame clip, 512 frames
        // are mixed as 100 and then 412.
        const int64_t chunk = std::min(frames, total - position);
        if (audible) {
            const int64_t at = position * channels;
            // 16-bit samples are used when present, and 1/32768 brings them to the float range,
            // -32768 becoming -1.
            if (shorts && channels == 1)
                AddInto<1>(out, shorts + at, chunk, gain * (1.f / 32768.f));
            else if (shorts)
                AddInto<2>(out, shorts + at, chunk, gain * (1.f / 32768.f));
            else if (channels == 1)
                AddInto<1>(out, floats + at, chunk, gain);
            else
                AddInto<2>(out, floats + at, chunk, gain);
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
