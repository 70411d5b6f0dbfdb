#pragma once
#include "app/data/AudioClipConfig.h"
#include "app/soundboard/IMusicPlayer.h"
#include "engine/core/Component.h"
#include "engine/media/AudioClip.h"
#include "engine/ui/UiRef.h"

#include <memory>
#include <optional>
#include <string>

namespace wp {
class AudioSource;
}

class GameSaver;

namespace MusicPlayerSpace {
class MusicPlayerScreen;
}

// The sound board's player: owns the audio source and the playlist, remembers the chosen entry
// across runs (_songSaver, saved at once) and keeps the screen's slider and times current. It
// follows the user's sound switch (not the music switch): with sounds off it plays silently.
//
// Every play, pause and stop of its source is reported as a "sound" event with the channel
// "MusicPlayer" and the clip's name as id, so what the board plays can be followed from outside.
class MusicPlayerManager : public wp::Component, public MusicPlayerSpace::IMusicPlayer {
public:
    static constexpr const char* kChannel = "MusicPlayer";

    wp::UiRef<wp::AudioSource> _audioSource;
    // The playlist; the content's table when not set with the scene.
    const AudioClipConfig* _clipConfig { nullptr };
    wp::UiRef<GameSaver> _songSaver;
    bool _isDragging { false };
    wp::UiRef<MusicPlayerSpace::MusicPlayerScreen> _screen;

    // Opens the board (the home screen calls it after its interstitial).
    void Show();

    // ---- IMusicPlayer
    void SetData(const AudioClipContent& content) override;
    void Play() override;
    void Pause() override;
    void NextSong() override;
    void PreviousSong() override;
    void OnSliderStartChange() override;
    void OnSliderStopChange() override;
    void OnSliderChange(float value) override;
    double ClipLength(const AudioClipContent& content) override;

    // The next / previous unlocked entry after current, going round the list at most once. With
    // no unlocked entry (or an empty list) it logs and returns current.
    int GetNextSong(int current) const;
    int GetPreviousSong(int current) const;

    int _currentSong() const;
    void _currentSong(int id);
    bool _mute() const;
    bool HasClip() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    int Step(int current, int direction, const char* what) const;
    const AudioClipContent* Entry(int id) const;
    // The remembered entry when it still exists and is unlocked, else the first unlocked one.
    int StartingSong() const;
    std::shared_ptr<const wp::AudioClip> LoadClip(const AudioClipContent& content);
    // Loads the entry's clip into the source (stopping what played) and remembers the entry.
    bool Load(const AudioClipContent& content);
    void PlayFromStart(const AudioClipContent& content);
    void Report(const char* action);
    double Length() const;

    std::string _lastClipFile;
    std::shared_ptr<const wp::AudioClip> _lastClip;
    std::string _loadedName;
    int _fallbackSong { 0 };
};
