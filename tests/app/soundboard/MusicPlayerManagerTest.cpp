/*
 * Drives the sound board's player in a running rig and checks where next and previous land, what
 * play, pause, seek and mute do to the audio source, and which song comes back in a later run. A
 * test builds a rig, often opens the board, calls the player or taps widgets, runs frames, and
 * then reads the source, slider and time texts. Sounds are judged by events: the next event number
 * is noted first, and only events from there on are counted. The memory tests give a second run
 * the same data folder, so what it knows must come from disk.
 */
#include "tests/app/soundboard/SoundBoardRig.h"
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace soundboardtest;

namespace {

// Unit of tolerance for play positions, which are compared to within a few frames and not exactly.
constexpr double kFrame = 1.0 / 60;

} // namespace

// ---------------------------------------------------------------- stepping

struct StepCase {
    // One flag per playlist entry, by index; false means locked. `next` and `previous` are the
    // indexes expected when stepping from `current`.
    std::vector<bool> free;
    int current;
    int next;
    int previous;
};

TEST(MusicPlayerStepping, WrapsAtBothEndsAndSkipsLockedEntries)
{
    // Fourth case, where only 1 and 3 are free: from 3, next passes the locked 4, wraps to the
    // locked 0 and stops at 1; previous passes the locked 2 and stops at 1 as well.
    const std::vector<StepCase> cases {
        { { true, true, true, true, true }, 4, 0, 3 },     // last -> first
        { { true, true, true, true, true }, 0, 1, 4 },     // first <- last
        { { true, false, false, true, false }, 3, 0, 0 },  // locked ones skipped both ways
        { { false, true, false, true, false }, 3, 1, 1 },  // wrap past locked ends
        { { false, false, true, false, false }, 2, 2, 2 }, // the only free entry: back to itself
    };
    for (const auto& c : cases) {
        SoundBoardRig rig({ .playlist = Playlist(c.free) });
        // The index to step from is an argument, so the player need not be on that entry.
        EXPECT_EQ(rig.player->GetNextSong(c.current), c.next) << "from " << c.current;
        EXPECT_EQ(rig.player->GetPreviousSong(c.current), c.previous) << "from " << c.current;
    }
}

TEST(MusicPlayerStepping, WithNothingUnlockedOrNothingAtAllItStaysPutAndSaysSo)
{
    {
        SoundBoardRig rig({ .playlist = Playlist({ false, false, false }) });
        // Noted after the rig is built, so a line logged during start-up cannot satisfy the check
        // below.
        const int64_t since = wp::Log::Next();
        EXPECT_EQ(rig.player->GetNextSong(1), 1);
        EXPECT_EQ(rig.player->GetPreviousSong(1), 1);
        EXPECT_TRUE(Logged("no entry is unlocked", since));
        // The current entry is locked too, so staying put must not turn into playing it.
        const int64_t events = rig.rt.Events().Next();
        rig.player->NextSong();
        rig.player->PreviousSong();
        rig.Frames(2);
        EXPECT_TRUE(rig.BoardSounds("play", events).empty()) << "a locked entry must not play";
    }
    {
        // With no entries there is no valid index: 0 is simply handed back, and Play and a slider
        // change have to cope without a clip.
        SoundBoardRig rig({ .playlist = Playlist({}) });
        const int64_t since = wp::Log::Next();
        EXPECT_EQ(rig.player->GetNextSong(0), 0);
        EXPECT_EQ(rig.player->GetPreviousSong(0), 0);
        EXPECT_TRUE(Logged("the playlist is empty", since));
        rig.player->NextSong();
        rig.player->Play();
        rig.player->OnSliderChange(0.5f);
        rig.Frames(2);
        EXPECT_FALSE(rig.player->HasClip());
    }
}

TEST(MusicPlayerStepping, AFreeEntryCountsAsUnlockedWhenTheStoredListLacksIt)
{
    // An older record lists no unlocks at all, yet entry 2 is free in the table.
    SoundBoardRig rig({ .playlist = Playlist({ false, false, true, false }) });
    // Emptied after the rig is built, so any unlocks stored at start-up are gone and entry 2 can
    // be reached from 0 only through its free flag.
    rig.User().UnlockedMusicPlayers.clear();
    EXPECT_EQ(rig.player->GetNextSong(0), 2);
    ASSERT_NE(rig.Row(2), nullptr);
    EXPECT_TRUE(rig.Row(2)->_isUnlocked());
    EXPECT_FALSE(rig.Row(2)->_adGo->ActiveSelf());
    EXPECT_TRUE(rig.Row(1)->_adGo->ActiveSelf());
}

TEST(MusicPlayerStepping, NextAndPreviousPlayTheNewEntryFromItsStartWithoutTouchingThePlayButton)
{
    // Without a playlist option the built content's table is used: ten entries, of which 3, 4, 6
    // and 8 are locked.
    SoundBoardRig rig;
    rig.OpenBoard();
    ASSERT_TRUE(rig.PlayButtonOf());
    EXPECT_FALSE(rig.PlayButtonOf()->IsPlaying());
    const int64_t since = rig.rt.Events().Next();
    rig.player->PreviousSong(); // from 0 back over the end: Jelly Wobble (9) is free
    rig.Frames(1);
    EXPECT_EQ(rig.player->_currentSong(), 9);
    EXPECT_TRUE(rig.Highlighted(9));
    EXPECT_FALSE(rig.Highlighted(0));
    EXPECT_TRUE(rig.Source()->IsPlaying());
    EXPECT_EQ(rig.Total(), "00:16");
    auto plays = rig.BoardSounds("play", since);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["id"], "Jelly_Wobble");
    EXPECT_FALSE(rig.PlayButtonOf()->IsPlaying()) << "stepping leaves the button as it was";

    // No frame runs between these steps, so each must change the current song within the call
    // itself.
    rig.player->NextSong(); // 9 -> 0
    EXPECT_EQ(rig.player->_currentSong(), 0);
    rig.player->NextSong(); // 0 -> 1
    rig.player->NextSong(); // 1 -> 2
    rig.player->NextSong(); // 2 -> 5 (3 and 4 are locked)
    EXPECT_EQ(rig.player->_currentSong(), 5);
    EXPECT_LT(rig.Source()->Time(), 0.1);
}

// ---------------------------------------------------------------- playing

TEST(MusicPlayerPlayback, PlayOnAPlayingSourceDoesNotStartItOver)
{
    SoundBoardRig rig;
    rig.OpenBoard();
    rig.player->Play();
    rig.Seconds(1);
    // Reference for both halves: a second Play must go on from here, and a resume after the pause
    // must come back close to it.
    const double before = rig.Source()->Time();
    ASSERT_GT(before, 0.9);
    const int64_t since = rig.rt.Events().Next();
    rig.player->Play();
    rig.Frames(1);
    EXPECT_GT(rig.Source()->Time(), before);
    EXPECT_TRUE(rig.BoardSounds("play", since).empty());

    rig.player->Pause();
    rig.Seconds(0.5);
    EXPECT_FALSE(rig.Source()->IsPlaying());
    rig.player->Play();
    rig.Frames(1);
    // One frame ran before the pause and one after the resume, hence two frames past `before`; the
    // half second spent paused must not count.
    EXPECT_NEAR(rig.Source()->Time(), before + 2 * kFrame, 3 * kFrame) << "play after pause resumes where it was";
}

TEST(MusicPlayerPlayback, ProgressIsShownWithoutSeekingTheClip)
{
    SoundBoardRig rig;
    rig.OpenBoard();
    // Counts change notifications: moving the slider to show progress must not raise this event.
    int reported = 0;
    auto keep137 = rig.screen->_slider->onValueChanged.AddListener([&](float) { ++reported; });
    rig.player->Play();
    rig.Seconds(2.5);
    EXPECT_EQ(reported, 0) << "the display of progress must not reach the player as a seek";
    const double length = rig.Source()->ClipLength();
    // The slider holds the played fraction of the clip, so the two frames of slack are divided by
    // the length too: about 0.033 / 8, or 0.004.
    EXPECT_NEAR(rig.Slider()->Value(), rig.Source()->Time() / length, 2 * kFrame / length);
    EXPECT_EQ(rig.Elapsed(), "00:02");
    EXPECT_EQ(rig.Total(), "00:08");
}

TEST(MusicPlayerPlayback, AClipPlayedToItsEndRewindsAndOffersPlayAgain)
{
    SoundBoardRig rig;
    rig.OpenBoard();
    rig.Tap(rig.Row(2)->_bgImage->GetObject()); // Bubble Walk, 7.35 s
    // A tap on a row, unlike stepping, sets the button to playing, so the end of the clip has
    // something to turn back.
    ASSERT_TRUE(rig.PlayButtonOf()->IsPlaying());
    const int64_t since = rig.rt.Events().Next();
    // A quarter second longer than the clip, which leaves frames for the end to be noticed and the
    // rewind to be shown.
    rig.Seconds(7.6);
    EXPECT_FALSE(rig.Source()->IsPlaying());
    EXPECT_FLOAT_EQ(rig.Slider()->Value(), 0);
    EXPECT_EQ(rig.Elapsed(), "00:00");
    EXPECT_DOUBLE_EQ(rig.Source()->Time(), 0);
    EXPECT_FALSE(rig.PlayButtonOf()->IsPlaying());
    EXPECT_EQ(rig.BoardSounds("stop", since).size(), 1u);
}

TEST(MusicPlayerPlayback, AZeroLengthClipNeverPutsNaNIntoTheSliderOrTimes)
{
    SoundBoardRig rig;
    rig.OpenBoard();
    // No samples means a length of 0, and time divided by length would then be 0 / 0, a NaN.
    rig.Source()->SetClip(std::make_shared<wp::AudioClip>("empty", std::vector<float> {}));
    rig.player->Play();
    // The three calls of a drag in their order, made directly on the player; half of a zero length
    // is still position 0.
    rig.player->OnSliderStartChange();
    rig.player->OnSliderChange(0.5f);
    rig.player->OnSliderStopChange();
    rig.Frames(3);
    EXPECT_FALSE(std::isnan(rig.Slider()->Value()));
    EXPECT_EQ(rig.Elapsed(), "00:00");
    EXPECT_DOUBLE_EQ(rig.Source()->Time(), 0);
}

TEST(MusicPlayerPlayback, MuteFollowsTheSoundSwitchOnly)
{
    SoundBoardRig rig;
    rig.OpenBoard();
    rig.player->Play();
    rig.Frames(1);
    EXPECT_FALSE(rig.Source()->Mute());

    rig.user->SetMusic(false);
    rig.Frames(2);
    EXPECT_FALSE(rig.Source()->Mute()) << "the music switch is not the board's";

    const int64_t since = rig.rt.Events().Next();
    rig.user->SetSound(false);
    rig.Frames(1);
    EXPECT_TRUE(rig.Source()->Mute());
    EXPECT_TRUE(rig.Source()->IsPlaying()) << "silent, but still playing";
    // Muting is an event of its own, not a pause or a stop: one is expected, with its `muted` flag
    // set.
    auto mutes = rig.BoardSounds("mute", since);
    ASSERT_EQ(mutes.size(), 1u);
    EXPECT_TRUE(mutes[0]["muted"].get<bool>());

    rig.user->SetSound(true);
    rig.Frames(1);
    EXPECT_FALSE(rig.Source()->Mute());
}

// ---------------------------------------------------------------- the slider

TEST(MusicPlayerSlider, DraggingPausesSeeksAndReleasingResumesEvenFromPause)
{
    SoundBoardRig rig;
    rig.OpenBoard();
    wp::Object* slider = rig.Slider()->GetObject();
    const double length = rig.Source()->ClipLength();

    // Paused before the drag: letting go still resumes, under a button that shows paused.
    rig.Press(slider, 0.5f);
    EXPECT_TRUE(rig.player->_isDragging);
    EXPECT_FALSE(rig.Source()->IsPlaying());
    // Taken from the slider and not as a flat 0.5, because the press need only land near the
    // middle. The seek has to agree with what the slider shows.
    const double expectedMid = rig.Slider()->Value() * length;
    EXPECT_NEAR(rig.Source()->Time(), expectedMid, 1e-4);
    EXPECT_NEAR(rig.Slider()->Value(), 0.5, 0.05);
    EXPECT_EQ(rig.Elapsed(), MusicPlayerScreen::GetTime(expectedMid));

    rig.MoveTo(slider, 0.75f);
    // Time passes while the slider is held; a source still running would drift half a second away
    // from the slider's position.
    rig.Seconds(0.5);
    EXPECT_FALSE(rig.Source()->IsPlaying()) << "held: stays paused";
    EXPECT_NEAR(rig.Source()->Time(), rig.Slider()->Value() * length, 1e-4);
    EXPECT_NEAR(rig.Slider()->Value(), 0.75, 0.05);

    const int64_t since = rig.rt.Events().Next();
    rig.Release();
    EXPECT_FALSE(rig.player->_isDragging);
    EXPECT_TRUE(rig.Source()->IsPlaying());
    EXPECT_EQ(rig.BoardSounds("play", since).size(), 1u);
    EXPECT_FALSE(rig.PlayButtonOf()->IsPlaying());
    // The drag may have left the slider as low as 0.70, but one second of this clip of eight to
    // nine seconds adds at least 0.11, enough to pass 0.75.
    rig.Seconds(1);
    EXPECT_GT(rig.Slider()->Value(), 0.75) << "the slider follows playback again";
}

// ---------------------------------------------------------------- remembering

TEST(MusicPlayerMemory, TheChosenSongIsSavedAtOnceAndComesBackHighlightedButSilent)
{
    // Declared outside the inner block so that the folder outlives the first rig and is there for
    // the second.
    wp::test::TempDir data("wp-board");
    {
        SoundBoardRig rig({ .dataDir = data.path });
        rig.OpenBoard();
        // The sixth entry lies below the native ad row: scrolled into view first.
        rig.screen->_scollRect->SetVerticalNormalizedPosition(0.7f);
        rig.Frames(2);
        rig.Tap(rig.Row(5)->_bgImage->GetObject());
        ASSERT_EQ(rig.player->_currentSong(), 5);
        // On disk already, before any orderly quit.
        std::ifstream file(data.path / "prefs.json");
        auto stored = nlohmann::json::parse(file);
        // The song is stored under its key as an object whose `value` holds the index.
        EXPECT_EQ(stored.value("CurrentSong", nlohmann::json()).value("value", -1), 5) << stored.dump();
    }
    // The board is not opened in this run: song, highlight and total time must be ready from
    // start-up alone.
    SoundBoardRig again({ .dataDir = data.path });
    EXPECT_EQ(again.player->_currentSong(), 5);
    EXPECT_TRUE(again.Highlighted(5));
    EXPECT_FALSE(again.Highlighted(0));
    EXPECT_EQ(again.Total(), "00:13");
    EXPECT_TRUE(again.player->HasClip());
    EXPECT_FALSE(again.Source()->IsPlaying());
    EXPECT_TRUE(again.BoardSounds("play").empty());
}

TEST(MusicPlayerMemory, ARememberedSongThatIsGoneOrLockedFallsBackToTheFirstUnlocked)
{
    for (int remembered : { 3, 42 }) { // 3 is locked, 42 does not exist
        wp::test::TempDir data("wp-board");
        {
            // A separate runtime plants the remembered song and is gone before the rig opens the
            // same file.
            wp::Runtime rt;
            rt.Prefs().Open(data.path / "prefs.json");
            rt.Prefs().SetInt(kSongKey, remembered);
            rt.Prefs().Save();
        }
        // Noted before the rig is built, since the fallback happens and is logged while it starts.
        const int64_t since = wp::Log::Next();
        // Entry 0 is locked as well, so a fallback to plain index 0 would fail; the first unlocked
        // entry is 1.
        SoundBoardRig rig({ .playlist = Playlist({ false, true, true, false }), .dataDir = data.path });
        EXPECT_EQ(rig.player->_currentSong(), 1) << remembered;
        EXPECT_TRUE(rig.Highlighted(1));
        EXPECT_TRUE(Logged("is gone or locked", since));
    }
}
