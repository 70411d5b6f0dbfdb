/*
 * Sets up the sound board inside the app's home scene and gives tests short ways to its rows,
 * source, slider and texts. The constructor turns a test's options into scene options, whose build
 * step puts the player and its saver on one object; it then looks up player and screen, runs two
 * frames and skips the intro. The board is not shown by this, so a test that needs it calls
 * OpenBoard.
 */
#pragma once
#include "app/data/AudioClipConfig.h"
#include "app/soundboard/GameSaver.h"
#include "app/soundboard/MusicPlayerItem.h"
#include "app/soundboard/MusicPlayerManager.h"
#include "app/soundboard/MusicPlayerScreen.h"
#include "app/soundboard/PlayButton.h"
#include "app/soundboard/SliderMusic.h"
#include "engine/core/Log.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/AppSceneRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace soundboardtest {

using MusicPlayerSpace::MusicPlayerItem;
using MusicPlayerSpace::MusicPlayerScreen;

// Shared by the saver and by tests that plant a remembered song in the prefs before the rig
// starts.
constexpr const char* kSongKey = "CurrentSong";

// Whether a log line since `since` contains text.
inline bool Logged(const std::string& text, int64_t since)
{
    // A substring is enough, so callers pass only the fixed part of a message.
    for (auto& line : wp::Log::Since(since))
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Sound files of the built content, for playlists made by a test.
inline const std::vector<std::string>& Songs()
{
    // The order matters: Playlist hands songs out by index, and tests expect the first one's
    // length for entry 0.
    static const std::vector<std::string> songs { "Knock_Knock_Beat.wav", "Stomp_Stomp.wav", "Bubble_Walk.wav",
        "Woodknocker_Groove.wav", "Rootstomp_Rumble.wav", "Finstep_Splash_Song.wav", "Squeaky_Cheese_Disco.wav",
        "Cactus_Cha_Cha.wav", "Owl_Night_Lullaby.wav", "Jelly_Wobble.wav" };
    return songs;
}

// A playlist with one entry per flag (true: free), songs of the built content in order.
inline std::shared_ptr<AudioClipConfig> Playlist(const std::vector<bool>& free)
{
    std::vector<AudioClipContent> entries;
    for (size_t i = 0; i < free.size(); ++i) {
        // Longer lists start over: entry 10 gets 10 % 10 = 0, the first song again.
        const std::string& clip = Songs()[i % Songs().size()];
        // The id equals the index, so rows and steps can be named by the same number.
        entries.push_back({ "Song " + std::to_string(i), free[i], static_cast<int>(i), clip, "sb_knock_knock_beat.png" });
    }
    return std::make_shared<AudioClipConfig>(entries);
}

struct SoundBoardOptions {
    // Null: the built content's sound board table.
    std::shared_ptr<AudioClipConfig> playlist {};
    // Give two rigs in turn the same folder to see what is kept between runs.
    std::filesystem::path dataDir {};
    std::vector<std::pair<std::string, nlohmann::json>> knobs {};
};

// The home scene with the sound board's player on its own object, as the app builds it.
class SoundBoardRig : public wp::test::AppSceneRig {
public:
    explicit SoundBoardRig(SoundBoardOptions options = {})
        : AppSceneRig(Options(options))
    {
        // The base class has already built the scene, so the controller's player is set by now.
        player = controller->_musicPlayerManager.Get();
        screen = ui->GetScreen<MusicPlayerScreen>();
        Frames(2);
        SkipIntro();
    }

    MusicPlayerItem* Row(int id) const { return screen->ItemOf(id); }
    wp::AudioSource* Source() const { return player->_audioSource.Get(); }
    MusicPlayerSpace::PlayButton* PlayButtonOf() const { return screen->_playButton.Get(); }
    wp::Slider* Slider() const { return screen->_slider->_slider.Get(); }
    std::string Elapsed() const { return screen->_startTimeText->GetText(); }
    std::string Total() const { return screen->_endTimeText->GetText(); }
    bool Highlighted(int id) const
    {
        auto* row = Row(id);
        // A row that does not exist counts as not highlighted.
        return row && row->_bgImage->GetColor() == MusicPlayerItem::kSelectedColor;
    }
    // "sound" events of the board's own channel with this action.
    std::vector<nlohmann::json> BoardSounds(const std::string& action, int64_t since = 0) const
    {
        return Sounds("channel", MusicPlayerManager::kChannel, since, action);
    }
    void OpenBoard()
    {
        player->Show();
        Frames(1);
    }

    // Points into the scene, which the base class holds; set by the constructor.
    MusicPlayerManager* player { nullptr };
    MusicPlayerScreen* screen { nullptr };

private:
    static wp::test::AppSceneOptions Options(const SoundBoardOptions& o)
    {
        wp::test::AppSceneOptions options;
        options.dataDir = o.dataDir;
        options.knobs = o.knobs;
        if (o.playlist)
            options.configs.push_back(o.playlist);
        // Captures nothing, so it does not depend on `o` still existing when the scene runs it.
        options.build = [](wp::test::AppSceneRig& rig) {
            wp::Object* object = rig.rt.CreateObject("MusicPlayerManager");
            auto* saver = object->AddComponent<GameSaver>();
            saver->Key = kSongKey;
            auto* player = object->AddComponent<MusicPlayerManager>();
            player->_songSaver = saver;
            rig.controller->_musicPlayerManager = player;
        };
        return options;
    }
};

} // namespace soundboardtest
