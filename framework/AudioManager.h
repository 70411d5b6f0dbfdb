#pragma once
#include "engine/media/AudioClip.h"
#include "engine/media/AudioDecoder.h"
#include "framework/AudioChannel.h"
#include "framework/EMusic.h"
#include "framework/ESound.h"
#include "framework/MonoSingleton.h"

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wp {
class AudioMixerGroup;
}

// Plays the app's music and short sounds by id on pooled channels: a free channel is reused, a
// new one is added when every channel of the pool is in use or borrowed. Music and sounds have
// separate pools, mixer groups and mute switches.
//
// Clips are looked up by id in two maps built once from the clip lists: on the manager's first
// frame, or earlier, at the first request that needs them (another service may ask for music on
// the same first frame, before this component's turn).
//
// The manager's settings are authored in the content table "tables/AudioManager.json", read when
// the manager is created: "_musicClipList" and "_soundClipList" (file names in "sounds/"; a clip
// is named after its file without the extension) and "_maxMusicChannel", "_maxSoundChannel".
// Without that table each id's clip is "sounds/<id>.ogg", or "sounds/<id>.wav" when there is no
// such OGG file. The setters below override the table.
//
// Clips that not every part of the app needs stay out of memory until asked for (table only):
// - "_modeSoundClipLists": per mode, the sounds only that mode plays ({"AR": ["rootstomp_dance.wav"]}).
//   LoadModeSounds decodes them in the background as the mode opens (counted as pending work),
//   or PreloadSound one of them (the AR character shown decodes only its own dance song);
//   ReleaseModeSounds / ReleaseSound let them go as they stop being needed. A play that comes before the background decode
//   is done waits for it; a play outside its mode decodes the clip on the spot (with a warning)
//   and the next release of that mode lets it go.
// - "_onDemandSoundClipList": sounds nothing plays as a rule; each decodes at its first play and
//   stays.
// A file in "_soundClipList" as well is loaded at start and never let go.
enum class Loop { No, Yes };

// How a sound plays; what is left out keeps its default:
// PlaySound(ESound::click), PlaySound(id, { .volume = 0.5f, .loop = Loop::Yes, .stopAfter = 3 }).
struct SoundOptions {
    float volume { 1 };
    // Seconds before it starts.
    float delay { 0 };
    Loop loop { Loop::No };
    // Stops this many seconds after it starts (delay included), looping or not.
    std::optional<float> stopAfter {};
};

class AudioManager : public MonoSingleton<AudioManager> {
public:
    using MusicChannel = AudioChannel<EMusic>;
    using SoundChannel = AudioChannel<ESound>;
    using ClipList = std::vector<std::shared_ptr<const wp::AudioClip>>;

    // How the app's stored sound and music switches are read (the user's saved settings); unset,
    // both count as on.
    struct StoredSwitches {
        std::function<bool()> isSoundOn;
        std::function<bool()> isMusicOn;
    };

    // ---- settings (before the first frame; changing a clip list later rebuilds the maps at the
    // next request)
    void SetMusicClipList(ClipList clips);
    void SetSoundClipList(ClipList clips);
    // Null: the mixer's music / sounds group (when the runtime has a mixer).
    void SetMusicMixerGroup(wp::AudioMixerGroup* group) { _musicAudioMixerGroup = group; }
    void SetSoundMixerGroup(wp::AudioMixerGroup* group) { _soundAudioMixerGroup = group; }
    // Pool sizes above which each new channel logs an error; the pools are not capped.
    void SetMaxMusicChannel(int count) { _maxMusicChannel = count; }
    void SetMaxSoundChannel(int count) { _maxSoundChannel = count; }
    void SetStoredSwitches(StoredSwitches switches) { _storedSwitches = std::move(switches); }
    const StoredSwitches& GetStoredSwitches() const { return _storedSwitches; }

    // ---- playback. Each returns the channel used (never null); for an id without a clip the
    // channel is left free and an error is logged.
    // Music always loops and plays until stopped.
    MusicChannel* PlayMusic(EMusic musicKey, float volume);
    // Stops the first music channel, in pool order, last used for musicKey.
    void StopMusic(EMusic musicKey);
    void StopMusic(const std::string& playKey);

    // A one-shot stops by itself when its clip has been heard; a loop without stopAfter plays
    // until stopped.
    SoundChannel* PlaySound(ESound soundKey, SoundOptions options = {});
    bool IsSoundPlaying(ESound soundKey) const;
    // Stops every sound channel last used for soundKey.
    void StopSound(ESound soundKey);
    void StopSound(const std::string& playKey);
    void StopAllSound();

    // A borrowed channel is never picked as free until it is returned; the caller plays it itself.
    MusicChannel* BorrowMusicChannel();
    SoundChannel* BorrowSoundChannel();
    void ReturnMusicChannel(MusicChannel* channel);
    void ReturnSoundChannel(SoundChannel* channel);

    // ---- sounds of one mode (see above). Loading a mode that is loaded or loading does nothing;
    // releasing lets go of every clip of the mode in memory, also those decoded on the spot. A
    // mode the table does not name has no sounds.
    void LoadModeSounds(const std::string& mode);
    void ReleaseModeSounds(const std::string& mode);
    // The same for one sound that loads when asked for (a mode's or on demand); for a sound loaded
    // at start both do nothing.
    void PreloadSound(ESound soundKey);
    void ReleaseSound(ESound soundKey);
    // Whether the id's clip is in memory now (decoded, not only listed).
    bool IsSoundClipLoaded(ESound soundKey) const;

    bool IsMuteMusic() const { return _isMuteMusic; }
    bool IsMuteSound() const { return _isMuteSound; }
    // Mutes or unmutes every channel of the pool at once; later playbacks take the flag.
    void SetMuteMusic(bool mute);
    void SetMuteSound(bool mute);

    // ---- inspection
    const std::vector<std::unique_ptr<MusicChannel>>& MusicChannels() const { return _musicChannels; }
    const std::vector<std::unique_ptr<SoundChannel>>& SoundChannels() const { return _soundChannels; }

protected:
    void Initiate() override;
    void Start() override;

private:
    using FileList = std::vector<std::string>;
    void ReadSettings();
    void EnsureClipMaps();
    void BuildClipMaps();
    // Every listed file decoded once, by file name; files that fail are left out with an error.
    std::map<std::string, std::shared_ptr<const wp::AudioClip>> LoadClipFiles(const std::vector<std::string>& files) const;
    std::shared_ptr<const wp::AudioClip> FindMusicClip(EMusic key) const;
    std::shared_ptr<const wp::AudioClip> FindSoundClip(ESound key) const;
    // Puts a deferred id's clip in the sound map: waits for its background decode, or decodes it
    // here. Nothing for an id that is not deferred or already loaded.
    void ResolveDeferredSound(ESound key);
    // A background decode has answered: its clip goes into the map unless it was let go meanwhile.
    void TakeDecodedSound(ESound key, uint64_t load);
    void DropSoundClip(ESound key);
    MusicChannel* TakeMusicChannel();
    SoundChannel* TakeSoundChannel();
    wp::AudioSource* NewSource(wp::AudioMixerGroup* group);

    wp::AudioMixerGroup* _musicAudioMixerGroup { nullptr };
    wp::AudioMixerGroup* _soundAudioMixerGroup { nullptr };
    std::optional<ClipList> _musicClipList;
    std::optional<ClipList> _soundClipList;
    // From the settings table; unset without one.
    std::optional<FileList> _musicClipFiles;
    std::optional<FileList> _soundClipFiles;
    std::map<std::string, FileList> _modeSoundClipFiles;
    FileList _onDemandSoundClipFiles;
    // Sounds whose clips load when asked for: the file, and the mode ("" on demand).
    struct DeferredSound {
        std::string file;
        std::string mode;
    };
    std::map<ESound, DeferredSound> _deferredSounds;
    void StartDecode(ESound key, const DeferredSound& deferred);
    // Background decodes of a loading mode, by id; `load` tells a decode from a later one of the
    // same id (a mode left and opened again).
    struct PendingSound {
        uint64_t load { 0 };
        std::future<wp::AudioLoadResult> result;
    };
    std::map<ESound, PendingSound> _pendingSounds;
    uint64_t _nextLoad { 0 };
    std::set<std::string> _loadedModes;
    bool _settingsRead { false };
    int _maxMusicChannel { 1 };
    int _maxSoundChannel { 50 };
    std::vector<std::unique_ptr<MusicChannel>> _musicChannels;
    std::vector<std::unique_ptr<SoundChannel>> _soundChannels;
    std::map<EMusic, std::shared_ptr<const wp::AudioClip>> _musicClipDic;
    std::map<ESound, std::shared_ptr<const wp::AudioClip>> _soundClipDic;
    bool _clipMapsBuilt { false };
    bool _isMuteMusic { false };
    bool _isMuteSound { false };
    StoredSwitches _storedSwitches;
};
