/*
 * Plays music and sounds on two pools of channels and finds each clip by its id. The clip maps
 * come from lists handed in, from the settings table or from files named after the ids, and are
 * built by Start or by the first call that needs them. Sounds loaded on demand or per mode decode
 * on a worker thread and come back through the dispatcher; playing one earlier waits for it or
 * decodes it on the spot. Each pool shares one mute flag, which a new playback starts with.
 */
#include "framework/AudioManager.h"

#include "engine/core/Log.h"
#include "engine/media/AudioDecoder.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/platform/FileStore.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <future>
#include <set>

using wp::AudioClip;
using wp::Log;

namespace {

constexpr const char* kMusicPool = "music";
constexpr const char* kSoundPool = "sound";
constexpr const char* kSettingsTable = "AudioManager.json";

// Names from the table stay inside the sounds folder.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find("..") != std::string::npos)
        return false;
    // Read as unsigned, the bytes of UTF-8 names above 0x7f pass; as negative signed values they
    // would count as control characters.
    for (unsigned char ch : name)
        if (ch < 0x20 || ch == 0x7f || ch == '/' || ch == '\\')
            return false;
    return true;
}

// Keys each clip by its name read as an id. A name that is no id, or a second clip with a name
// already seen, stops the build and leaves the map empty: a half-built map would make some ids
// play and others not, depending on the order of the list.
template <typename T>
bool BuildClipMap(const AudioManager::ClipList& list, std::map<T, std::shared_ptr<const AudioClip>>& map, const char* pool)
{
    map.clear();
    for (const auto& clip : list) {
        if (!clip) {
            Log::Error("Cannot build the {} clip map: the list holds an entry without a clip.", pool);
            map.clear();
            return false;
        }
        T key {};
        if (!TryParse(clip->Name(), key)) {
            Log::Error("Cannot build the {0} clip map: '{1}' is not a {0} id.", pool, clip->Name());
            map.clear();
            return false;
        }
        if (!map.emplace(key, clip).second) {
            Log::Error("Cannot build the {} clip map: two clips are named '{}'.", pool, clip->Name());
            map.clear();
            return false;
        }
    }
    return true;
}

// Takes the first channel in creation order that is neither playing nor borrowed: with channel 0
// playing, 1 borrowed and 2 stopped, it returns 2. Null tells the caller to add a channel.
template <typename Channel>
Channel* FirstFree(const std::vector<std::unique_ptr<Channel>>& pool)
{
    for (auto& c : pool)
        if (!c->IsPlay && !c->IsBorrow)
            return c.get();
    return nullptr;
}

} // namespace

// ---- settings

void AudioManager::SetMusicClipList(ClipList clips)
{
    _musicClipList = std::move(clips);
    // Makes the next EnsureClipMaps key the new list, even after Start. The sound list is kept
    // once it is loaded, so its files are not decoded again.
    _clipMapsBuilt = false;
}

void AudioManager::SetSoundClipList(ClipList clips)
{
    _soundClipList = std::move(clips);
    _clipMapsBuilt = false;
}

// ---- settings table and clip maps

void AudioManager::Initiate()
{
    // Initiate can run twice for one instance; setters used in between must keep their values.
    if (_settingsRead)
        return;
    _settingsRead = true;
    ReadSettings();
}

void AudioManager::ReadSettings()
{
    const auto path = GetRuntime().GetPaths().contentPath / "tables" / kSettingsTable;
    // Without a table the file lists stay unset, which makes BuildClipMaps look for files named
    // after the ids. An empty list is different: it means no clips.
    if (!wp::FileStore::IsFile(path))
        return;
    auto fail = [&](const std::string& reason) { Log::Error("Cannot read the audio settings '{}': {}.", path.string(), reason); };
    // A table or list that is not usable counts as empty, so the mistake shows as missing clips
    // instead of clips silently taken from somewhere else.
    _musicClipFiles = FileList {};
    _soundClipFiles = FileList {};
    auto text = wp::FileStore::Read(path);
    if (!text) {
        fail("the file cannot be read");
        return;
    }
    // The last argument turns exceptions off, so malformed text gives a discarded value, which is
    // not an object and fails the next check.
    auto table = nlohmann::json::parse(*text, nullptr, false);
    if (!table.is_object()) {
        fail("it is not a JSON object");
        return;
    }
    auto readFiles = [&](const nlohmann::json& list, const std::string& key) {
        FileList files;
        if (!list.is_array()) {
            fail(fmt::format("'{}' is not a list of file names", key));
            return files;
        }
        for (auto& entry : list) {
            if (!entry.is_string() || !IsPlainFileName(entry.get<std::string>())) {
                fail(fmt::format("'{}' holds {}, which is not a plain file name", key, entry.dump()));
                // One bad entry empties the whole list; the good names before it are dropped too.
                return FileList {};
            }
            files.push_back(entry.get<std::string>());
        }
        return files;
    };
    auto readList = [&](const char* key) {
        auto it = table.find(key);
        // A list absent from an existing table is empty rather than unset, so BuildClipMaps does
        // not search for files by id in its place.
        return it == table.end() ? FileList {} : readFiles(*it, key);
    };
    _musicClipFiles = readList("_musicClipList");
    _soundClipFiles = readList("_soundClipList");
    _onDemandSoundClipFiles = readList("_onDemandSoundClipList");
    if (auto modes = table.find("_modeSoundClipLists"); modes != table.end()) {
        if (!modes->is_object())
            fail("'_modeSoundClipLists' is not a list of file names per mode");
        else
            for (auto& [mode, list] : modes->items())
                _modeSoundClipFiles[mode] = readFiles(list, "_modeSoundClipLists." + mode);
    }
    auto readCount = [&](const char* key, int& count) {
        auto it = table.find(key);
        if (it == table.end())
            return;
        // The range is tested on 64 bits before narrowing to int. A rejected or absent count
        // leaves the earlier value in place.
        if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 1'000'000) {
            fail(fmt::format("'{}' is not a channel count", key));
            return;
        }
        count = it->get<int>();
    };
    readCount("_maxMusicChannel", _maxMusicChannel);
    readCount("_maxSoundChannel", _maxSoundChannel);
}

void AudioManager::Start() { EnsureClipMaps(); }

void AudioManager::EnsureClipMaps()
{
    if (_clipMapsBuilt)
        return;
    // Set before the build, so a build that fails is not repeated on each play request; handing in
    // a new clip list resets it.
    _clipMapsBuilt = true;
    BuildClipMaps();
}

void AudioManager::BuildClipMaps()
{
    if (!_musicClipList || !_soundClipList) {
        const auto folder = GetRuntime().GetPaths().contentPath / "sounds";
        // An .ogg wins over a .wav of the same id. An id with neither file is left out silently
        // here; playing it later logs the missing clip.
        auto defaultFiles = [&](const auto& names) {
            FileList files;
            for (size_t i = 1; i < names.size(); ++i) { // 0 is None, which has no clip
                const std::string id(names[i]);
                if (wp::FileStore::IsFile(folder / (id + ".ogg")))
                    files.push_back(id + ".ogg");
                else if (wp::FileStore::IsFile(folder / (id + ".wav")))
                    files.push_back(id + ".wav");
            }
            return files;
        };
        const FileList musicFiles = _musicClipFiles ? *_musicClipFiles : defaultFiles(kEMusicNames);
        const FileList soundFiles = _soundClipFiles ? *_soundClipFiles : defaultFiles(kESoundNames);
        // A list that was handed in needs no files, so only the names for the lists still unset
        // are decoded.
        FileList wanted;
        if (!_musicClipList)
            wanted.insert(wanted.end(), musicFiles.begin(), musicFiles.end());
        if (!_soundClipList)
            wanted.insert(wanted.end(), soundFiles.begin(), soundFiles.end());
        // One decode per file: the background music and the Woodknocker dance share theirs.
        const auto loaded = LoadClipFiles(wanted);
        // Turns file names into clips in the order of the list. A file that failed to decode was
        // logged by LoadClipFiles, is absent from loaded and is skipped.
        auto list = [&](const FileList& files) {
            ClipList clips;
            for (auto& f : files)
                if (auto it = loaded.find(f); it != loaded.end())
                    clips.push_back(it->second);
            return clips;
        };
        if (!_musicClipList)
            _musicClipList = list(musicFiles);
        if (!_soundClipList)
            _soundClipList = list(soundFiles);
    }

    // Cleared before the music map is built, because a music list that fails returns early and
    // would leave the sounds of an earlier build behind.
    _soundClipDic.clear();
    _deferredSounds.clear();
    if (!BuildClipMap(*_musicClipList, _musicClipDic, kMusicPool))
        return;
    if (!BuildClipMap(*_soundClipList, _soundClipDic, kSoundPool))
        return;
    // The sounds that load when asked for; a clip loaded at start stays the one used.
    auto defer = [&](const FileList& files, const std::string& mode) {
        for (const auto& f : files) {
            ESound key {};
            if (!TryParse(std::filesystem::path(f).stem().string(), key)) {
                Log::Error("Cannot defer the sound clip '{}': it is not named after a sound id.", f);
                continue;
            }
            if (_soundClipDic.count(key))
                continue;
            if (!_deferredSounds.emplace(key, DeferredSound { f, mode }).second)
                Log::Error("Cannot defer the sound clip '{}': its id is listed twice.", f);
        }
    };
    // The mode lists go first, so an id that is also on the on-demand list keeps its mode and is
    // loaded and released with it. The on-demand entries get an empty mode name.
    for (const auto& [mode, files] : _modeSoundClipFiles)
        defer(files, mode);
    defer(_onDemandSoundClipFiles, "");
}

// ---- sounds of one mode

void AudioManager::LoadModeSounds(const std::string& mode)
{
    EnsureClipMaps();
    // A mode is loaded once until ReleaseModeSounds forgets it; calls in between start no decodes.
    if (!_loadedModes.insert(mode).second)
        return;
    for (const auto& [key, deferred] : _deferredSounds)
        if (deferred.mode == mode)
            StartDecode(key, deferred);
}

void AudioManager::ReleaseModeSounds(const std::string& mode)
{
    _loadedModes.erase(mode);
    // ReleaseSound changes the pending decodes and the clip map but not _deferredSounds, so the
    // loop's iterators stay valid and the mode can be loaded again.
    for (const auto& [key, deferred] : _deferredSounds)
        if (deferred.mode == mode)
            ReleaseSound(key);
}

void AudioManager::PreloadSound(ESound soundKey)
{
    EnsureClipMaps();
    if (auto it = _deferredSounds.find(soundKey); it != _deferredSounds.end())
        StartDecode(soundKey, it->second);
}

void AudioManager::ReleaseSound(ESound soundKey)
{
    // A sound from the start list is not deferred, so nothing would decode it again after a
    // release; it stays loaded.
    if (!_deferredSounds.count(soundKey))
        return;
    // Waits for a decode still running; its answer then finds nothing to take.
    _pendingSounds.erase(soundKey);
    DropSoundClip(soundKey);
}

void AudioManager::StartDecode(ESound key, const DeferredSound& deferred)
{
    // A second job for the same id would overwrite the pending future, and letting go of a future
    // from std::async blocks until its job has ended.
    if (_soundClipDic.count(key) || _pendingSounds.count(key))
        return;
    const auto path = GetRuntime().GetPaths().contentPath / "sounds" / deferred.file;
    wp::MainThreadDispatcher& dispatcher = GetRuntime().Dispatcher();
    // The worker does not keep the manager alive. The posted answer locks this pointer first and
    // does nothing if the manager is gone.
    const std::weak_ptr<wp::Component> weak = Weak();
    // Numbers each decode, so a late answer can be told from a newer one. If load 1 is released
    // and load 2 starts for the same id, answer 1 finds number 2 in the entry and is ignored.
    const uint64_t load = ++_nextLoad;
    dispatcher.BeginJob();
    PendingSound& pending = _pendingSounds[key];
    pending.load = load;
    pending.result = std::async(std::launch::async, [path, key, load, weak, &dispatcher] {
        auto result = wp::AudioDecoder::Load(path);
        // The answer can run before this returns its result; taking it then waits only for that
        // last step.
        dispatcher.Post([key, load, weak] {
            if (auto alive = weak.lock())
                static_cast<AudioManager*>(alive.get())->TakeDecodedSound(key, load);
        });
        // Comes after Post, so the job is not reported as ended before its answer is queued.
        dispatcher.EndJob();
        return result;
    });
}

// A decode still running counts as not loaded, and so does a finished one whose result has not
// been taken yet.
bool AudioManager::IsSoundClipLoaded(ESound soundKey) const { return _soundClipDic.count(soundKey) > 0; }

void AudioManager::TakeDecodedSound(ESound key, uint64_t load)
{
    auto it = _pendingSounds.find(key);
    // No entry means that the sound was released, or that a play request has already taken the
    // result.
    if (it == _pendingSounds.end() || it->second.load != load)
        return;
    // Blocks while the decode is still running, which matters when ResolveDeferredSound calls this
    // ahead of the posted answer. A future gives its result only once, so the entry is erased
    // right after.
    wp::AudioLoadResult result = it->second.result.get();
    _pendingSounds.erase(it);
    if (result)
        _soundClipDic[key] = *result;
    else
        Log::Error("{}", result.error());
}

// Makes sure a deferred clip is in the map before it is looked up, trying the cheapest way first:
// already loaded, then being decoded, then decoded here. An id that is not deferred is left to
// FindSoundClip to report.
void AudioManager::ResolveDeferredSound(ESound key)
{
    if (_soundClipDic.count(key))
        return;
    if (auto pending = _pendingSounds.find(key); pending != _pendingSounds.end()) {
        // Waits for the running job instead of decoding the file twice. The answer posted later
        // finds no entry and does nothing.
        TakeDecodedSound(key, pending->second.load);
        return;
    }
    auto deferred = _deferredSounds.find(key);
    if (deferred == _deferredSounds.end())
        return;
    // Only sounds of a mode get the warning; for the on-demand list, whose mode is empty, decoding
    // at the first play is the normal course.
    if (!deferred->second.mode.empty())
        Log::Warning("Sound clip '{}' of the mode '{}' is played while that mode has not loaded it; it is decoded now.",
            ToString(key), deferred->second.mode);
    // Runs on the calling thread, so the caller waits for the whole decode. After a failure the id
    // stays deferred, and the next play tries again.
    auto result = wp::AudioDecoder::Load(GetRuntime().GetPaths().contentPath / "sounds" / deferred->second.file);
    if (result)
        _soundClipDic[key] = *result;
    else
        Log::Error("{}", result.error());
}

void AudioManager::DropSoundClip(ESound key)
{
    auto it = _soundClipDic.find(key);
    if (it == _soundClipDic.end())
        return;
    // A channel keeps its last clip after a stop; the clip goes only once no channel holds it.
    for (auto& c : _soundChannels)
        if (c->Source->Clip() == it->second) {
            // Stop comes before the clip is taken away, so that the end of the playback is
            // reported, its timer is cancelled and the channel is free again.
            if (c->IsPlay)
                c->Stop();
            c->Source->SetClip(nullptr);
        }
    _soundClipDic.erase(it);
}

std::map<std::string, std::shared_ptr<const AudioClip>> AudioManager::LoadClipFiles(const FileList& files) const
{
    const auto folder = GetRuntime().GetPaths().contentPath / "sounds";
    // A file named in both the music and the sound list appears once here, so both lists end up
    // sharing one clip.
    const std::set<std::string> unique(files.begin(), files.end());
    // Decoding dominates start-up with long music, so the files decode side by side.
    std::vector<std::pair<std::string, std::future<wp::AudioLoadResult>>> pending;
    for (auto& f : unique)
        pending.emplace_back(f, std::async(std::launch::async, [path = folder / f] { return wp::AudioDecoder::Load(path); }));
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
    for (auto& [file, future] : pending) {
        // Waits for the files one after another, so the function returns when the last one is
        // done. A file that fails is logged and left out, and the others are still returned.
        auto result = future.get();
        if (result)
            clips.emplace(file, *result);
        else
            Log::Error("{}", result.error());
    }
    return clips;
}

// Null is a valid answer for the caller: the channel's Play accepts it, stays silent and remains
// free.
std::shared_ptr<const AudioClip> AudioManager::FindMusicClip(EMusic key) const
{
    auto it = _musicClipDic.find(key);
    if (it != _musicClipDic.end())
        return it->second;
    Log::Error("Music clip '{}' is not found in the list of music clips.", ToString(key));
    return nullptr;
}

std::shared_ptr<const AudioClip> AudioManager::FindSoundClip(ESound key) const
{
    auto it = _soundClipDic.find(key);
    if (it != _soundClipDic.end())
        return it->second;
    Log::Error("Sound clip '{}' is not found in the list of sound clips.", ToString(key));
    return nullptr;
}

// ---- channels

wp::AudioSource* AudioManager::NewSource(wp::AudioMixerGroup* group)
{
    auto* source = GetObject()->AddComponent<wp::AudioSource>();
    source->SetOutputGroup(group);
    return source;
}

// Reuses a free channel or adds one to the pool. The maximum is not a hard limit: with a maximum
// of 2, the third channel logs an error but is still created and returned.
AudioManager::MusicChannel* AudioManager::TakeMusicChannel()
{
    if (auto* free = FirstFree(_musicChannels))
        return free;
    auto* group = _musicAudioMixerGroup;
    // A group set on the manager takes precedence over the mixer service. With neither, the source
    // is given a null group.
    if (!group)
        if (auto* mixer = GetRuntime().GetServices().Find<wp::AudioMixer>())
            group = &mixer->Music();
    const int index = static_cast<int>(_musicChannels.size());
    // The vector holds pointers, so channels already handed out stay valid when it grows. Its size
    // before the insertion becomes the channel's index.
    _musicChannels.push_back(std::make_unique<MusicChannel>(NewSource(group), kMusicPool, index, Weak()));
    if (static_cast<int>(_musicChannels.size()) > _maxMusicChannel)
        Log::Error("Maximum music channels reached. Please decrease the number of music channels.");
    return _musicChannels.back().get();
}

// Works like TakeMusicChannel, with the sound pool, its own group and its own maximum.
AudioManager::SoundChannel* AudioManager::TakeSoundChannel()
{
    if (auto* free = FirstFree(_soundChannels))
        return free;
    auto* group = _soundAudioMixerGroup;
    if (!group)
        if (auto* mixer = GetRuntime().GetServices().Find<wp::AudioMixer>())
            group = &mixer->Sounds();
    const int index = static_cast<int>(_soundChannels.size());
    _soundChannels.push_back(std::make_unique<SoundChannel>(NewSource(group), kSoundPool, index, Weak()));
    if (static_cast<int>(_soundChannels.size()) > _maxSoundChannel)
        Log::Error("Maximum sound channels reached. Please decrease the number of sound channels.");
    return _soundChannels.back().get();
}

// A borrowed channel is passed over by FirstFree even while silent, so it belongs to the borrower
// until it is returned.
AudioManager::MusicChannel* AudioManager::BorrowMusicChannel()
{
    auto* channel = TakeMusicChannel();
    channel->IsBorrow = true;
    return channel;
}

AudioManager::SoundChannel* AudioManager::BorrowSoundChannel()
{
    auto* channel = TakeSoundChannel();
    channel->IsBorrow = true;
    return channel;
}

// Only lifts the reservation. A playback still running goes on, and the channel becomes free when
// it stops.
void AudioManager::ReturnMusicChannel(MusicChannel* channel)
{
    if (channel)
        channel->IsBorrow = false;
}

void AudioManager::ReturnSoundChannel(SoundChannel* channel)
{
    if (channel)
        channel->IsBorrow = false;
}

// ---- music

AudioManager::MusicChannel* AudioManager::PlayMusic(EMusic musicKey, float volume)
{
    EnsureClipMaps();
    auto* channel = TakeMusicChannel();
    // Music loops and has no timed stop, so it plays until it is stopped. A missing clip still
    // returns a channel, but one that is silent and may be reused by the next request.
    channel->Play(musicKey, FindMusicClip(musicKey), volume, _isMuteMusic, true, false, 0, 0);
    return channel;
}

// Stops one playback per call, the first in pool order, so music started twice under the same id
// needs two calls.
void AudioManager::StopMusic(EMusic musicKey)
{
    // Only a channel still in use: a channel stopped earlier keeps its id, and picking it again
    // would leave a second copy of the music playing with no way to stop it by id.
    for (auto& c : _musicChannels)
        if (c->IsPlay && c->AudioKey == musicKey) {
            c->Stop();
            return;
        }
}

void AudioManager::StopMusic(const std::string& playKey)
{
    // A channel that has never played has an empty key, so an empty argument would match it. Other
    // keys are replaced at each Play, so an old key finds nothing once its channel is reused.
    if (playKey.empty())
        return;
    for (auto& c : _musicChannels)
        if (c->PlayKey == playKey) {
            c->Stop();
            return;
        }
}

// ---- sounds

AudioManager::SoundChannel* AudioManager::PlaySound(ESound soundKey, SoundOptions options)
{
    EnsureClipMaps();
    // Must run before FindSoundClip, which looks only in the map and would report a deferred sound
    // as missing.
    ResolveDeferredSound(soundKey);
    auto* channel = TakeSoundChannel();
    // An unset stopAfter differs from 0: unset lets a one-shot play to its end and a loop run on,
    // while 0 stops it as soon as the delay is over. With stopAfter 2 and delay 0.5 the stop comes
    // after 2.5 seconds.
    channel->Play(soundKey, FindSoundClip(soundKey), options.volume, _isMuteSound, options.loop == Loop::Yes,
        options.stopAfter.has_value(), options.stopAfter.value_or(0), options.delay);
    return channel;
}

bool AudioManager::IsSoundPlaying(ESound soundKey) const
{
    for (auto& c : _soundChannels)
        if (c->IsPlay && c->AudioKey == soundKey)
            return true;
    return false;
}

// Unlike StopMusic, this stops every channel with the id, since the same sound may overlap itself.
// Channels already stopped keep their id and match too, but send no second stop event.
void AudioManager::StopSound(ESound soundKey)
{
    for (auto& c : _soundChannels)
        if (c->AudioKey == soundKey)
            c->Stop();
}

void AudioManager::StopSound(const std::string& playKey)
{
    if (playKey.empty())
        return;
    for (auto& c : _soundChannels)
        if (c->PlayKey == playKey) {
            c->Stop();
            return;
        }
}

void AudioManager::StopAllSound()
{
    // Includes borrowed channels, which stay borrowed.
    for (auto& c : _soundChannels)
        c->Stop();
}

// ---- mute switches

void AudioManager::SetMuteMusic(bool mute)
{
    // An unchanged value returns early, so no mute events are sent for it.
    if (_isMuteMusic == mute)
        return;
    _isMuteMusic = mute;
    for (auto& c : _musicChannels) {
        // Reaches idle channels too, though ReportMute sends an event only for those playing.
        // Muting stops nothing: the playback runs on and can be heard again after unmuting.
        c->SetMute(mute);
        c->ReportMute();
    }
}

void AudioManager::SetMuteSound(bool mute)
{
    if (_isMuteSound == mute)
        return;
    // Stored before the channels are updated and read by PlaySound, so sounds started later are
    // muted as well.
    _isMuteSound = mute;
    for (auto& c : _soundChannels) {
        c->SetMute(mute);
        c->ReportMute();
    }
}
