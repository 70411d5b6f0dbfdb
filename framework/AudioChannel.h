#pragma once
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "framework/FriendlyGUID.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

// One audio source of the audio manager's object with the bookkeeping of its pool: whether it is
// in use, which id it played last, and the pending automatic stop of the current playback.
// T is EMusic or ESound (any enumeration with a None value and a ToString overload).
//
// Every playback and every stop of a playback is reported as a "sound" event, so what the user
// hears can be followed from outside (automation, tests).
template <typename T>
class AudioChannel {
public:
    // pool and index name the channel in the events ("music" / "sound", place in the pool).
    // Automatic stops are tied to owner: they die silently with it.
    AudioChannel(wp::AudioSource* source, std::string_view pool, int index, std::weak_ptr<const void> owner)
        : ChannelId(FriendlyGUID::NewId_FromRandomInt())
        , Source(source)
        , _pool(pool)
        , _index(index)
        , _owner(std::move(owner))
    {
    }
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    std::string ChannelId;
    // Identity of the current (or last) playback; a caller that keeps it can stop exactly that
    // playback later without stopping whatever reuses the channel afterwards.
    std::string PlayKey;
    T AudioKey { T::None };
    bool IsPlay { false };
    wp::AudioSource* Source { nullptr };
    bool IsTaken { false };
    bool IsBorrow { false };

    bool IsMute() const { return Source->Mute(); }
    void SetMute(bool mute) { Source->SetMute(mute); }

    // Place in its pool, in creation order.
    int Index() const { return _index; }

    // Plays clip on this channel. A playback still running here is stopped first. Without a clip
    // nothing is heard and the channel stays free; it still gets a fresh PlayKey and the id, so a
    // caller's later stop by key or by id is harmless.
    void Play(T audioKey, std::shared_ptr<const wp::AudioClip> clip, float volume, bool isMute, bool isLoop,
        bool isSetTimeStop, float stopAfter, float delay)
    {
        if (IsPlay)
            Stop();
        PlayKey = FriendlyGUID::NewId_FromRandomInt();
        AudioKey = audioKey;
        if (!clip) {
            Source->Stop();
            return;
        }
        IsPlay = true;
        const float wait = delay > 0 ? delay : 0.f;
        const double length = clip->Length();
        Source->SetClip(std::move(clip));
        Source->SetLoop(isLoop);
        Source->SetMute(isMute);
        Source->SetVolume(volume);
        if (wait > 0)
            Source->PlayDelayed(wait);
        else
            Source->Play();
        Emit("play");

        // The delay counts in both cases: a delayed one-shot is stopped when it has been heard to
        // its end, not `delay` seconds early.
        if (isSetTimeStop)
            ScheduleStop(stopAfter + wait, [this] { Stop(); });
        else if (!isLoop)
            ScheduleStop(static_cast<float>(length) + wait, [this] { StopWhenHeard(); });
    }

    void Stop()
    {
        const bool wasPlaying = IsPlay;
        IsPlay = false;
        _autoStopTween.Kill();
        _autoStopTween = {};
        Source->Stop();
        if (wasPlaying)
            Emit("stop");
    }

    // Reports the channel's current mute state while a playback runs (mute switches).
    void ReportMute()
    {
        if (IsPlay)
            Emit("mute");
    }

private:
    void ScheduleStop(float seconds, std::function<void()> stop)
    {
        // Audio follows real time, so its automatic stop does too.
        _autoStopTween = Source->GetRuntime().Tweens().DelayedCall(seconds > 0 ? seconds : 0.f, std::move(stop));
        _autoStopTween.SetTarget(_owner);
    }

    // The timer counts from the frame the sound was asked for, while the audio starts with the
    // next mixed block, so the timer can come up to a frame early: a one-shot still sounding gets
    // the rest of its clip instead of losing its tail.
    void StopWhenHeard()
    {
        constexpr double kTolerance = 0.5 / wp::kAudioSampleRate;
        const double rest = Source->ClipLength() - Source->Time();
        if (Source->IsPlaying() && rest > kTolerance)
            ScheduleStop(static_cast<float>(rest), [this] { StopWhenHeard(); });
        else
            Stop();
    }

    void Emit(const char* action)
    {
        Source->GetRuntime().Events().Emit("sound",
            {
                { "action", action },
                { "id", std::string(ToString(AudioKey)) },
                { "channel", _index },
                { "group", std::string(_pool) },
                { "loop", Source->Loop() },
                { "muted", Source->Mute() },
                { "volume", Source->Volume() },
            });
    }

    std::string_view _pool;
    int _index { 0 };
    std::weak_ptr<const void> _owner;
    wp::Tween _autoStopTween;
};
