/*
 * Drives one audio source from a playlist and keeps the screen in step with it. Start picks an
 * entry, loads it and hands the screen this player; item taps, next and previous all end in
 * PlayFromStart, which loads the clip, applies the mute state and plays. Update moves the slider,
 * rewinds a finished clip and follows the sound switch, while _isDragging makes it leave the
 * slider to the user. An entry's id is also used as its index in Contents(), so each Id in the
 * playlist has to equal its position.
 */
#include "app/soundboard/MusicPlayerManager.h"

#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/shell/UIManager.h"
#include "app/soundboard/GameSaver.h"
#include "app/soundboard/MusicPlayerItem.h"
#include "app/soundboard/MusicPlayerScreen.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioDecoder.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"

#include <algorithm>
#include <filesystem>

using MusicPlayerSpace::IsEntryUnlocked;
using MusicPlayerSpace::MusicPlayerScreen;

namespace {

// The position counts as the end from here on: the mixer stops on a block boundary, which may
// leave the last few milliseconds unplayed.
constexpr double kEndFraction = 0.99;

// Drops the folder and the last extension: "animals/cat.mp3" gives "cat", and "a.b.ogg" gives
// "a.b".
std::string ClipId(const std::string& file) { return std::filesystem::path(file).stem().string(); }

} // namespace

void MusicPlayerManager::Awake()
{
    if (!_audioSource)
        _audioSource = GetObject()->GetComponent<wp::AudioSource>();
    if (!_audioSource)
        _audioSource = GetObject()->AddComponent<wp::AudioSource>();
    wp::AudioSource* source = _audioSource.Get();
    // An output group that is already set is kept; the mixer's Sounds group is only the default.
    if (!source->OutputGroup())
        if (auto* mixer = GetRuntime().GetServices().Find<wp::AudioMixer>())
            source->SetOutputGroup(&mixer->Sounds());
    source->SetLoop(false);
    // Reports hang on the source's own events, not on Play and Pause below, so a clip that runs to
    // its end is reported too, as the same "stop" as an explicit one.
    source->SetObserver(WhileAlive([this](wp::AudioSource&, wp::AudioPlaybackEvent event) {
        MusicPlayerManager* player = this;
        switch (event) {
        case wp::AudioPlaybackEvent::Played:
        case wp::AudioPlaybackEvent::Unpaused:
            player->Report("play");
            break;
        case wp::AudioPlaybackEvent::Paused:
            player->Report("pause");
            break;
        case wp::AudioPlaybackEvent::Stopped:
        case wp::AudioPlaybackEvent::Ended:
            player->Report("stop");
            break;
        }
    }));
}

void MusicPlayerManager::Start()
{
    if (!_clipConfig)
        if (auto* data = DataManager::Find())
            _clipConfig = data->GetConfig<AudioClipConfig>();
    if (!_clipConfig)
        wp::Log::Error("Sound board: no playlist (AudioClipConfig)");
    auto* ui = UIManager::Existing();
    _screen = ui ? ui->GetScreen<MusicPlayerScreen>() : nullptr;
    if (!_screen || !_clipConfig)
        return;
    // The order matters: SetCurrentSong finds its row only after LoadData has filled the list, and
    // it asks the player for the clip's length, so the player has to be set before it.
    _screen->SetMusicPlayer(this);
    _screen->LoadData(*_clipConfig);
    const int song = StartingSong();
    if (const AudioClipContent* entry = Entry(song)) {
        // Loads without calling Play, so the play button has a clip to start. The result is not
        // needed: when decoding fails the entry is still shown, with a total time of 00:00.
        Load(*entry);
        _screen->SetCurrentSong(*entry);
    }
    if (_audioSource)
        _audioSource->SetMute(_mute());
}

void MusicPlayerManager::Show()
{
    if (_screen)
        _screen->OnShow();
    // A switch change picked up here leaves Update no difference to find, so it causes no "mute"
    // event.
    if (_audioSource)
        _audioSource->SetMute(_mute());
}

int MusicPlayerManager::_currentSong() const { return _songSaver ? _songSaver->IntValue() : _fallbackSong; }

void MusicPlayerManager::_currentSong(int id)
{
    // Written with or without a saver, so the getter still has the latest choice if _songSaver is
    // empty later.
    _fallbackSong = id;
    if (auto* saver = _songSaver.Get())
        saver->SetIntValue(id);
}

bool MusicPlayerManager::_mute() const
{
    auto* data = DataManager::Find();
    auto* user = data ? data->GetData<UserData>() : nullptr;
    // Without a data manager or user data the board counts as not muted.
    return user && !user->HasSound();
}

bool MusicPlayerManager::HasClip() const { return _audioSource && _audioSource->Clip(); }

double MusicPlayerManager::Length() const { return HasClip() ? _audioSource->ClipLength() : 0.0; }

const AudioClipContent* MusicPlayerManager::Entry(int id) const
{
    if (!_clipConfig || id < 0 || id >= static_cast<int>(_clipConfig->Contents().size()))
        return nullptr;
    // Points into the playlist's own storage, so it holds only while that list stays unchanged.
    return &_clipConfig->Contents()[static_cast<size_t>(id)];
}

int MusicPlayerManager::StartingSong() const
{
    const int remembered = _currentSong();
    if (const AudioClipContent* entry = Entry(remembered); entry && IsEntryUnlocked(*entry))
        return remembered;
    if (_clipConfig)
        for (const AudioClipContent& entry : _clipConfig->Contents())
            if (IsEntryUnlocked(entry)) {
                wp::Log::Warning("Sound board: remembered song {} is gone or locked, starting with {}", remembered, entry.Id);
                return entry.Id;
            }
    wp::Log::Warning("Sound board: no unlocked song to start with");
    // May be an id outside the list; Start passes it through Entry, which then gives null, and
    // nothing is loaded.
    return remembered;
}

std::shared_ptr<const wp::AudioClip> MusicPlayerManager::LoadClip(const AudioClipContent& content)
{
    // Only the last clip is kept: a decoded song is several megabytes, and decoding one takes a
    // few milliseconds.
    if (_lastClip && _lastClipFile == content.Clip)
        return _lastClip;
    auto result = wp::AudioDecoder::Load(GetRuntime().GetPaths().contentPath / "sounds" / content.Clip);
    // A failed decode leaves the cached clip and its file name untouched, so they still match and
    // the failed file is tried again on the next call.
    if (!result) {
        wp::Log::Error("{}", result.error());
        return nullptr;
    }
    _lastClipFile = content.Clip;
    _lastClip = *result;
    return *result;
}

// Shares the one-clip cache with Load. A tap loads first and asks for the length afterwards, next
// and previous do it the other way round; either way the song is decoded once.
double MusicPlayerManager::ClipLength(const AudioClipContent& content)
{
    auto clip = LoadClip(content);
    return clip ? clip->Length() : 0.0;
}

bool MusicPlayerManager::Load(const AudioClipContent& content)
{
    auto clip = LoadClip(content);
    if (!_audioSource)
        return false;
    // On a failed decode this hands the source a null clip, so HasClip turns false and the play,
    // pause and slider calls do nothing. _loadedName changes only afterwards, so a stop raised
    // during the swap still carries the old clip's name.
    _audioSource->SetClip(clip);
    _loadedName = ClipId(content.Clip);
    _currentSong(content.Id);
    return clip != nullptr;
}

void MusicPlayerManager::PlayFromStart(const AudioClipContent& content)
{
    if (Load(content)) {
        _audioSource->SetMute(_mute());
        _audioSource->Play();
    }
}

void MusicPlayerManager::SetData(const AudioClipContent& content) { PlayFromStart(content); }

void MusicPlayerManager::Play()
{
    // Play on a playing source would start it over.
    if (HasClip() && !_audioSource->IsPlaying())
        _audioSource->Play();
}

void MusicPlayerManager::Pause()
{
    if (HasClip())
        _audioSource->Pause();
}

int MusicPlayerManager::Step(int current, int direction, const char* what) const
{
    const int count = _clipConfig ? static_cast<int>(_clipConfig->Contents().size()) : 0;
    if (count == 0) {
        wp::Log::Warning("Sound board: {} song: the playlist is empty", what);
        return current;
    }
    // Brings any id into 0 to count - 1, negative ones included: with 5 entries, 7 becomes 2 and
    // -1 becomes 4.
    int at = ((current % count) + count) % count;
    for (int i = 0; i < count; ++i) {
        // Adding count keeps the sum from going negative: with 5 entries, 0 stepping back gives (0
        // - 1 + 5) % 5 = 4, and 4 stepping on gives 0. The last of the count steps lands on the
        // start again, so a sole unlocked entry follows itself.
        at = (at + direction + count) % count;
        if (IsEntryUnlocked(_clipConfig->Contents()[static_cast<size_t>(at)]))
            return at;
    }
    wp::Log::Warning("Sound board: {} song: no entry is unlocked, staying on {}", what, current);
    return current;
}

int MusicPlayerManager::GetNextSong(int current) const { return Step(current, 1, "next"); }

int MusicPlayerManager::GetPreviousSong(int current) const { return Step(current, -1, "previous"); }

void MusicPlayerManager::NextSong()
{
    const AudioClipContent* entry = Entry(GetNextSong(_currentSong()));
    // Step falls back to the current id when nothing is unlocked, so the lock is checked once more
    // before playing.
    if (!entry || !IsEntryUnlocked(*entry))
        return;
    if (_screen)
        _screen->SetCurrentSong(*entry);
    PlayFromStart(*entry);
}

void MusicPlayerManager::PreviousSong()
{
    const AudioClipContent* entry = Entry(GetPreviousSong(_currentSong()));
    if (!entry || !IsEntryUnlocked(*entry))
        return;
    if (_screen)
        _screen->SetCurrentSong(*entry);
    PlayFromStart(*entry);
}

void MusicPlayerManager::OnSliderStartChange()
{
    if (!HasClip())
        return;
    // While this is set, Update neither moves the slider under the finger nor takes a drag to the
    // end for a finished clip.
    _isDragging = true;
    Pause();
}

void MusicPlayerManager::OnSliderStopChange()
{
    if (!HasClip())
        return;
    _isDragging = false;
    // Letting go always resumes, even when the sound was paused before the drag.
    if (!_audioSource->IsPlaying())
        _audioSource->Play();
}

void MusicPlayerManager::OnSliderChange(float value)
{
    if (!HasClip())
        return;
    const double length = Length();
    // The value is a fraction of the clip: 0.25 of a 120 second clip seeks to 30 seconds. Values
    // outside 0 to 1 end at the nearest edge.
    const double position = std::clamp(static_cast<double>(value) * length, 0.0, length);
    _audioSource->SetTime(position);
    if (_screen)
        _screen->UpdateTime(position);
}

void MusicPlayerManager::Update()
{
    if (!_audioSource)
        return;
    const double length = Length();
    if (!_isDragging && HasClip() && _audioSource->IsPlaying() && length > 0 && _screen) {
        const double position = _audioSource->Time();
        _screen->ShowProgress(static_cast<float>(position / length));
        _screen->UpdateTime(position);
    }
    // A source that stands still this close to its end has finished: 9.95 of 10 seconds is 0.995,
    // while a pause at 5 seconds is only 0.5. Setting the time to 0 makes the condition false, so
    // this runs once per ending.
    if (HasClip() && !_audioSource->IsPlaying() && !_isDragging && length > 0
        && _audioSource->Time() / length >= kEndFraction) {
        _audioSource->SetTime(0);
        if (_screen) {
            _screen->ShowProgress(0);
            _screen->UpdateTime(0);
            _screen->ResetButtonPlay();
        }
    }
    if (_audioSource->Mute() != _mute()) {
        _audioSource->SetMute(_mute());
        // Sent after SetMute, so the event's "muted" field holds the new state.
        Report("mute");
    }
}

void MusicPlayerManager::Report(const char* action)
{
    if (!_audioSource)
        return;
    GetRuntime().Events().Emit("sound",
        {
            { "action", action },
            { "id", _loadedName },
            { "channel", kChannel },
            { "loop", _audioSource->Loop() },
            { "muted", _audioSource->Mute() },
            { "volume", _audioSource->Volume() },
        });
}
