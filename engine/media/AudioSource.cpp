/*
 * Controls one voice that the mixing thread may use at the same time, so the voice's playback
 * fields are touched only under its lock. Calls change the voice first and tell the observer after
 * the lock is released, so the observer may call back into the source. Ends are found by comparing
 * the voice's counter with the last one reported, in Update and before a play, pause, stop or clip
 * change. The mixer's lock is never taken while a voice's lock is held.
 */
#include "engine/media/AudioSource.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioVoice.h"

#include <algorithm>
#include <cmath>

namespace wp {

namespace {
    // Delays beyond this are treated as "never" rather than overflowing the frame count.
    constexpr double kMaxDelaySeconds = 1e6;

    int64_t ToFrames(double seconds) { return static_cast<int64_t>(std::llround(seconds * kAudioSampleRate)); }
}

AudioSource::AudioSource()
    : _voice(std::make_shared<AudioVoice>())
{
}

AudioSource::~AudioSource() { DetachFromMixer(); }

void AudioSource::Awake() { AttachToMixer(); }

// Only playback stops here; the voice stays attached to the mixer until the source is destroyed.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { DetachFromMixer(); }

void AudioSource::AttachToMixer()
{
    {
        MutexLock lock(_voice->mutex);
        if (_voice->mixer)
            return;
    }
    // The mixer is looked up only once there is an object; StartPlayback tries again on the next
    // play.
    if (!GetObject())
        return;
    auto* mixer = GetRuntime().GetServices().Find<AudioMixer>();
    if (!mixer)
        return;
    {
        MutexLock lock(_voice->mutex);
        _voice->mixer = mixer;
    }
    // Attach takes the mixer's lock, so the voice's lock must be free by now: Mix takes the two in
    // the opposite order, and the threads could deadlock.
    mixer->Attach(_voice);
}

void AudioSource::DetachFromMixer()
{
    AudioMixer* mixer = nullptr;
    {
        MutexLock lock(_voice->mutex);
        mixer = _voice->mixer;
        // Clearing the pointer makes a second call do nothing, as when the destructor runs after
        // OnDestroy.
        _voice->mixer = nullptr;
    }
    if (mixer)
        mixer->Detach(_voice.get());
}

void AudioSource::Update()
{
    AudioMixer* mixer = nullptr;
    {
        MutexLock lock(_voice->mutex);
        mixer = _voice->mixer;
    }
    if (!mixer) {
        _selfSeconds += GetRuntime().GetTime().unscaledDeltaTime;
        const int64_t target = ToFrames(_selfSeconds);
        const int64_t frames = target - _selfFrames;
        _selfFrames = target;
        MutexLock lock(_voice->mutex);
        _voice->Render(nullptr, frames, 0.f);
    }
    ReportEnds();
}

void AudioSource::ReportEnds()
{
    uint64_t ends = 0;
    {
        MutexLock lock(_voice->mutex);
        ends = _voice->ends;
    }
    if (ends == _endsReported)
        return;
    // Stored before the observer runs, since the observer may call Play, which comes back here and
    // would report the same end again. Several ends since the last look give one event.
    _endsReported = ends;
    Notify(AudioPlaybackEvent::Ended);
}

void AudioSource::Notify(AudioPlaybackEvent event)
{
    if (_observer)
        _observer(*this, event);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip)
{
    ReportEnds();
    bool wasPlaying = false;
    std::shared_ptr<const AudioClip> previous; // released outside the lock
    {
        MutexLock lock(_voice->mutex);
        wasPlaying = _voice->state != AudioVoice::State::Stopped;
        previous = std::move(_voice->clip);
        _voice->clip = clip;
        _voice->state = AudioVoice::State::Stopped;
        _voice->position = 0;
        _voice->delay = 0;
    }
    // This is the source's own pointer to the clip, which StartPlayback and SetTime read without
    // the lock.
    _clip = std::move(clip);
    if (wasPlaying)
        Notify(AudioPlaybackEvent::Stopped);
}

void AudioSource::Play() { StartPlayback(0); }

void AudioSource::PlayDelayed(double delay) { StartPlayback(delay); }

void AudioSource::StartPlayback(double delay)
{
    if (!_clip)
        return;
    // A source with no object skips this check and can still play.
    if (GetObject() && !IsActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source");
        return;
    }
    ReportEnds();
    AttachToMixer();
    {
        MutexLock lock(_voice->mutex);
        // A voice paused halfway keeps its position, while one already playing or at its end
        // starts again from 0.
        if (_voice->state == AudioVoice::State::Playing || _voice->position >= _clip->Frames())
            _voice->position = 0;
        // A negative or NaN delay becomes 0; a delay of 0.5 s becomes 24000 frames.
        _voice->delay = ToFrames(delay > 0 ? std::min(delay, kMaxDelaySeconds) : 0.0);
        _voice->state = AudioVoice::State::Playing;
    }
    Notify(AudioPlaybackEvent::Played);
}

void AudioSource::Pause()
{
    ReportEnds();
    {
        MutexLock lock(_voice->mutex);
        if (_voice->state != AudioVoice::State::Playing)
            return;
        _voice->state = AudioVoice::State::Paused;
    }
    Notify(AudioPlaybackEvent::Paused);
}

void AudioSource::UnPause()
{
    ReportEnds();
    {
        MutexLock lock(_voice->mutex);
        if (_voice->state != AudioVoice::State::Paused)
            return;
        _voice->state = AudioVoice::State::Playing;
    }
    Notify(AudioPlaybackEvent::Unpaused);
}

void AudioSource::Stop()
{
    ReportEnds();
    bool wasPlaying = false;
    {
        MutexLock lock(_voice->mutex);
        wasPlaying = _voice->state != AudioVoice::State::Stopped;
        _voice->state = AudioVoice::State::Stopped;
        _voice->position = 0;
        _voice->delay = 0;
    }
    if (wasPlaying)
        Notify(AudioPlaybackEvent::Stopped);
}

bool AudioSource::IsPlaying() const
{
    MutexLock lock(_voice->mutex);
    return _voice->state == AudioVoice::State::Playing;
}

double AudioSource::Time() const
{
    MutexLock lock(_voice->mutex);
    return static_cast<double>(_voice->position) / kAudioSampleRate;
}

void AudioSource::SetTime(double seconds)
{
    if (!_clip || std::isnan(seconds))
        return;
    // Clamping in seconds first keeps a huge or infinite value from overflowing ToFrames; the
    // second clamp holds the rounded result within the clip's frames.
    const int64_t frames = std::clamp<int64_t>(ToFrames(std::clamp(seconds, 0.0, _clip->Length())), 0, _clip->Frames());
    MutexLock lock(_voice->mutex);
    _voice->position = frames;
}

bool AudioSource::Loop() const
{
    MutexLock lock(_voice->mutex);
    return _voice->loop;
}

void AudioSource::SetLoop(bool loop)
{
    MutexLock lock(_voice->mutex);
    _voice->loop = loop;
}

bool AudioSource::Mute() const
{
    MutexLock lock(_voice->mutex);
    return _voice->mute;
}

void AudioSource::SetMute(bool mute)
{
    MutexLock lock(_voice->mutex);
    _voice->mute = mute;
}

float AudioSource::Volume() const
{
    MutexLock lock(_voice->mutex);
    return _voice->volume;
}

void AudioSource::SetVolume(float volume)
{
    MutexLock lock(_voice->mutex);
    _voice->volume = volume > 0.f ? std::min(volume, 1.f) : 0.f; // NaN counts as 0
}

void AudioSource::SetOutputGroup(AudioMixerGroup* group)
{
    _group = group;
    MutexLock lock(_voice->mutex);
    _voice->group = group;
}

} // namespace wp
