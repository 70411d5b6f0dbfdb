/*
 * Sums the playing voices into one stereo buffer, each at its own gain, then clamps the result and
 * passes it to the tap if there is one. Mix takes the mixer's lock first and each voice's lock
 * inside it, so code that holds a voice's lock must not call in here. Advance drives the same Mix
 * without a device, block by block into a scratch buffer.
 */
#include "engine/media/AudioMixer.h"

#include "engine/media/AudioTap.h"
#include "engine/media/AudioVoice.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace wp {

namespace {
    constexpr int kAdvanceBlock = 1024;
}

AudioMixer::AudioMixer() = default;

AudioMixer::~AudioMixer()
{
    // Sources may outlive the mixer (a test's mixer, a backend shut down first); they then go on
    // advancing themselves.
    MutexLock lock(_mutex);
    for (auto& v : _voices) {
        MutexLock voiceLock(v->mutex);
        v->mixer = nullptr;
    }
}

void AudioMixer::Attach(const std::shared_ptr<AudioVoice>& voice)
{
    MutexLock lock(_mutex);
    if (std::find(_voices.begin(), _voices.end(), voice) == _voices.end())
        _voices.push_back(voice);
}

void AudioMixer::Detach(const AudioVoice* voice)
{
    std::shared_ptr<AudioVoice> last; // released outside the lock
    MutexLock lock(_mutex);
    auto it = std::find_if(_voices.begin(), _voices.end(), [&](auto& v) { return v.get() == voice; });
    if (it != _voices.end()) {
        // The last voice fills the gap, so removal shifts no other entries but does not keep their
        // order.
        last = std::move(*it);
        *it = std::move(_voices.back());
        _voices.pop_back();
    }
}

void AudioMixer::Mix(float* out, int frames)
{
    if (frames <= 0)
        return;
    const size_t samples = static_cast<size_t>(frames) * Channels;
    std::fill(out, out + samples, 0.f);
    {
        MutexLock lock(_mutex);
        const float master = _master.Volume();
        for (auto& v : _voices) {
            MutexLock voiceLock(v->mutex);
            if (v->state != AudioVoice::State::Playing)
                continue;
            // EffectiveVolume already includes the master, so master is applied here only to
            // voices without a group.
            const float groupGain = v->group ? v->group->EffectiveVolume() : master;
            // A muted voice is still rendered, at gain 0, so that its position keeps moving.
            const float gain = v->mute ? 0.f : v->volume * groupGain;
            v->Render(out, frames, gain);
        }
        for (size_t i = 0; i < samples; ++i)
            out[i] = std::clamp(out[i], -1.f, 1.f);
        if (_tap)
            _tap->Push(out, frames);
    }
}

void AudioMixer::AddTap(std::shared_ptr<AudioTap> tap)
{
    std::shared_ptr<AudioTap> last; // released outside the lock
    MutexLock lock(_mutex);
    last = std::exchange(_tap, std::move(tap));
}

void AudioMixer::RemoveTap(const AudioTap* tap)
{
    std::shared_ptr<AudioTap> last;
    MutexLock lock(_mutex);
    if (_tap.get() == tap)
        last = std::move(_tap);
}

void AudioMixer::Advance(double seconds)
{
    // Written this way round, the test also turns away NaN.
    if (!(seconds > 0))
        return;
    _advancedSeconds += seconds;
    // Steps of 0.48 frames give running totals of 0.48 and 0.96, which round to 0 and 1, so no
    // fraction is lost between calls.
    const auto target = static_cast<int64_t>(std::llround(_advancedSeconds * SampleRate));
    int64_t frames = target - _advancedFrames;
    _advancedFrames = target;
    _scratch.resize(static_cast<size_t>(kAdvanceBlock) * Channels);
    while (frames > 0) {
        const int n = static_cast<int>(std::min<int64_t>(frames, kAdvanceBlock));
        Mix(_scratch.data(), n);
        frames -= n;
    }
}

} // namespace wp
