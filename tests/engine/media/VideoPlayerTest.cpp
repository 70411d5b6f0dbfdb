/*
 * Plays clips through a VideoPlayer on a headless runtime and compares what it shows, sounds, logs
 * and reports with what should happen at that moment. A test builds its player with NewPlayer,
 * then moves simulated time with RunFrames or RunSeconds, which step the runtime and then the
 * mixer by the same amount. PictureTime, the timestamp of the frame in the texture, is held
 * against the player's own Time to judge whether the right picture is up. Tests that need decoding
 * finished without time passing call WaitIdle. Two tests make their clips with the ffmpeg command,
 * which must be installed.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/FileStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

using namespace wp;

namespace {

// One step of the simulated clock, in seconds. Tolerances are written as multiples of it, so 2 *
// kFrame allows about 33 ms.
constexpr double kFrame = 1.0 / 60;
// The shipped clips run at 15 pictures a second.
constexpr double kPicture = 1.0 / 15;

// The clips are read from the build tree, so content/videos must be filled there before the tests
// run.
std::filesystem::path ShippedClip(const std::string& name)
{
    return std::filesystem::path(WP_BINARY_DIR) / "content" / "videos" / name;
}

// GoogleTest constructs a new fixture for every test, so the clock and the event list start afresh
// and counts such as "one stop event" need no baseline.
class VideoPlayerTest : public ::testing::Test {
protected:
    VideoPlayerTest()
    {
        Log::SetConsoleEnabled(false);
        // The mixer goes into the services before a test creates its first player, and it is the
        // same object that RunFrames advances and the sound tests mix from.
        runtime.GetServices().Provide<AudioMixer>(mixer);
    }

    // Can be called several times in one test; the players then share the runtime, the mixer and
    // the event list, which is why the tests over several files take marks or start times for each
    // case.
    VideoPlayer* NewPlayer(const std::filesystem::path& source)
    {
        auto* p = runtime.CreateObject("Player")->AddComponent<VideoPlayer>();
        p->SetSource(source);
        return p;
    }

    // As the headless backend runs frames: the runtime, then the mixer by the same real time.
    void RunFrames(int n)
    {
        for (int i = 0; i < n; ++i) {
            runtime.Step(kFrame);
            mixer->Advance(kFrame);
        }
    }
    // Rounds to the nearest frame, so a product that lands just under a whole number does not lose
    // one: 1.5 s is 90 frames, 0.1 s is 6.
    void RunSeconds(double s) { RunFrames(static_cast<int>(std::lround(s * 60))); }

    // What `settle` does, without moving the clocks: lets background work finish and takes in
    // its results, within a limit.
    bool WaitIdle()
    {
        // The limit is in real time, as the simulated clock stands still here. A decoder that
        // hangs fails the test after ten seconds instead of blocking the run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // Draining comes before the count is read, so results already posted are delivered
            // even on the pass that returns true.
            runtime.Dispatcher().Drain();
            if (runtime.Dispatcher().PendingWork() == 0)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Searches everything recorded since the fixture was made, so the counts are totals for the
    // whole test, not since the last call.
    std::vector<nlohmann::json> VideoEvents(const std::string& action)
    {
        std::vector<nlohmann::json> out;
        for (auto& e : runtime.Events().OfKind("video"))
            if (e["action"] == action)
                out.push_back(e);
        return out;
    }

    // With no frame in the texture the result is -1. That passes a check for "not too late a
    // picture" but fails the matching lower bound, since -1 is below Time() - kPicture for any
    // time from 0 up; the two checks therefore belong together.
    double PictureTime(VideoPlayer* p) { return p->Texture()->Frame() ? p->Texture()->Frame()->time : -1; }

    Runtime runtime;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>();
};

TEST_F(VideoPlayerTest, ShippedClipPlaysToItsEndAtItsDurationWithThePictureOfEachMoment)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_woodknocker_1.mp4"));
    int ends = 0;
    double endedAt = -1;
    player->SetLoopPointReached([&](VideoPlayer&) {
        ++ends;
        endedAt = runtime.GetTime().unscaledTime;
    });
    // A frame runs before Play so that start is not zero. A player that reported the runtime's
    // absolute time would then fail the comparison in the loop.
    RunFrames(1);
    const double start = runtime.GetTime().unscaledTime;
    player->Play();
    // Prepare was not called: here Play has the clip open by the time it returns, so its size,
    // length and first pixels can be read without running a frame.
    ASSERT_TRUE(player->IsPrepared());
    EXPECT_EQ(player->Width(), 360);
    EXPECT_EQ(player->Height(), 640);
    EXPECT_EQ(player->Texture()->Width(), 360);
    EXPECT_EQ(player->Texture()->Height(), 640);
    ASSERT_NE(player->Texture()->Pixels(), nullptr);
    const double length = player->Length();
    EXPECT_NEAR(length, 8.0, 0.1);

    // Every frame shows the last picture due at the player's time, never a late or early one.
    for (int i = 0; i < static_cast<int>(length * 60) - 2; ++i) {
        // The loop ends two frames short so that each check is made while the clip still plays.
        // For 8.0 s that is 478 frames, the last one at a player time of 477/60 = 7.95 s.
        RunFrames(1);
        const double t = player->Time();
        ASSERT_LE(PictureTime(player), t + 1e-9) << "frame " << i;
        // A picture stays due for 1/15 s. At t = 0.05 picture 0 is still right, as 0 > 0.05 -
        // 0.067; at t = 0.10 it would fail, because the one from 0.067 is due. The 1e-9 absorbs
        // rounding.
        ASSERT_GT(PictureTime(player), t - kPicture - 1e-9) << "frame " << i;
        // The player's time is one frame behind the clock: after the first frame the clock has
        // moved by 1/60 while Time is still 0.
        ASSERT_NEAR(t, runtime.GetTime().unscaledTime - start - kFrame, 1e-6) << "frame " << i;
    }
    // Twenty more frames carry an 8.0 s clip to 498 frames, or 8.3 s. That passes the end and
    // leaves time for a second, unwanted report to show up in the count.
    RunFrames(20);
    EXPECT_EQ(ends, 1);
    // The end is noticed in the first frame at or after the duration.
    EXPECT_GE(endedAt - start, length - 1e-9);
    EXPECT_LT(endedAt - start, length + kFrame + 1e-9);
    EXPECT_FALSE(player->IsPlaying());
    ASSERT_EQ(VideoEvents("ended").size(), 1u);
    EXPECT_EQ(VideoEvents("ended")[0]["source"], "call_woodknocker_1.mp4");
}

// Measures a pause from both sides: the position, the picture and the sound must hold still while
// the runtime clock goes on, and the end must come later by exactly the time spent paused.
TEST_F(VideoPlayerTest, PauseKeepsThePositionAndResumeContinuesFromIt)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_rootstomp_1.mp4"));
    double endedAt = -1;
    player->SetLoopPointReached([&](VideoPlayer&) { endedAt = runtime.GetTime().unscaledTime; });
    const double start = runtime.GetTime().unscaledTime;
    player->Play();
    RunSeconds(2);
    player->Pause();
    const double at = player->Time();
    const double picture = PictureTime(player);
    EXPECT_NEAR(at, 2.0, 2 * kFrame);
    EXPECT_TRUE(player->IsPaused());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->Audio()->IsPlaying());

    RunSeconds(3);
    EXPECT_DOUBLE_EQ(player->Time(), at);
    EXPECT_DOUBLE_EQ(PictureTime(player), picture);
    // The mixer advances after the runtime within a frame, so the sound's position may be up to
    // one frame away from the player's.
    EXPECT_NEAR(player->Audio()->Time(), at, kFrame);

    player->Play();
    RunSeconds(1);
    EXPECT_NEAR(player->Time(), at + 1, 2 * kFrame);
    // Three seconds of the clip have already been played, so running its full length again is
    // certain to pass the end.
    RunSeconds(player->Length());
    // The three paused seconds count on the runtime clock but not in the clip. A clip of 8 s would
    // end 11 s after start.
    EXPECT_NEAR(endedAt - start, player->Length() + 3, 2 * kFrame);
    EXPECT_EQ(VideoEvents("pause").size(), 1u);
    // Resuming is recorded as another "play" event; there is no separate action for it.
    EXPECT_EQ(VideoEvents("play").size(), 2u);
}

// Covers the two ways back to the beginning: Stop in the middle of a clip, and Play after it has
// run out. Neither may leave the old position or picture behind.
TEST_F(VideoPlayerTest, StopRewindsAndPlayAfterTheEndStartsOver)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_finstep_1.mp4"));
    int ends = 0;
    player->SetLoopPointReached([&](VideoPlayer&) { ++ends; });
    player->Play();
    RunSeconds(1.5);
    player->Stop();
    EXPECT_EQ(player->Time(), 0);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(VideoEvents("stop").size(), 1u);

    player->Play();
    RunFrames(2);
    // After two frames the picture must come from the first 1/15 s. A picture left from the
    // stopped run would be at about 1.5 s.
    EXPECT_NEAR(PictureTime(player), 0, kPicture + 1e-9);
    RunSeconds(player->Length() + 0.1);
    // Play was called twice but the clip ran out once. Stopping early must not be reported as an
    // end.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->IsPlaying());

    player->Play();
    // Three frames are 0.05 s, so a player that resumed at the end of the clip would be far above
    // the 0.1 s limit.
    RunFrames(3);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_LT(player->Time(), 0.1);
    EXPECT_LT(PictureTime(player), 0.1);
}

// Release gives up the decoder and the sound but not the picture or the source path. The last two
// matter to callers: the screen does not go blank, and Play works again without another SetSource.
TEST_F(VideoPlayerTest, ReleaseLetsTheDecoderGoKeepsThePictureAndPlayOpensTheClipAgain)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_finstep_1.mp4"));
    player->Play();
    RunSeconds(1.2);
    // Keeping the frame itself lets the later comparison ask for the same object, not merely for
    // an equal picture.
    const auto shown = player->Texture()->Frame();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(player->Audio()->Clip(), nullptr);

    player->Release();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_EQ(player->Audio()->Clip(), nullptr) << "the clip's sound is let go";
    EXPECT_EQ(player->Texture()->Frame(), shown) << "the picture on screen stays";
    // Read without draining first, so Release must have ended its background work by the time it
    // returns.
    EXPECT_EQ(runtime.Dispatcher().PendingWork(), 0) << "no decoder left working";
    EXPECT_EQ(player->Source().filename(), "call_finstep_1.mp4");

    player->Play();
    RunFrames(2);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_NEAR(PictureTime(player), 0, kPicture + 1e-9) << "from the start";
    RunSeconds(1);
    // The two frames above count too: 62 frames less the one the player lags is about 1.017 s,
    // well inside three frames of tolerance.
    EXPECT_NEAR(player->Time(), 1, 3 * kFrame);
    EXPECT_NE(player->Audio()->Clip(), nullptr);
}

// The callback runs once for each pass, not just when playback finishes, and the player goes on
// playing after it.
TEST_F(VideoPlayerTest, LoopingClipReportsEveryPassAndStartsAgain)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_cheddarzoom_1.mp4"));
    player->SetLooping(true);
    std::vector<double> ends;
    const double start = runtime.GetTime().unscaledTime;
    player->SetLoopPointReached([&](VideoPlayer&) { ends.push_back(runtime.GetTime().unscaledTime - start); });
    player->Play();
    const double length = player->Length();
    // Two and a half lengths cross the end twice and stop in the middle of the third pass. A clip
    // of 8 s would run for 20 s, with ends near 8 and 16 and a final time near 4.
    RunSeconds(length * 2.5);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0], length, 2 * kFrame);
    // The tolerance is twice that of the first pass, as the rounding to whole frames at each
    // restart adds up.
    EXPECT_NEAR(ends[1], 2 * length, 4 * kFrame);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_NEAR(player->Time(), length / 2, 4 * kFrame);
    // Picture times start again from 0 with each pass. One still counted from the first pass would
    // be two lengths too large and fail here.
    EXPECT_LE(PictureTime(player), player->Time() + 1e-9);
    EXPECT_GT(PictureTime(player), player->Time() - kPicture - 1e-9);
}

TEST_F(VideoPlayerTest, LoopingTurnedOnNearTheEndStillPlaysTheNextPass)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_rootstomp_1.mp4"));
    int ends = 0;
    player->SetLoopPointReached([&](VideoPlayer&) { ++ends; });
    player->Play();
    // By now the decoder has reached the end of the file.
    RunSeconds(player->Length() - 0.1);
    // Looping is switched on after decoding has finished, so the player has to send the decoder
    // back to the start itself. Of the next 1.5 s, 0.1 s completes this pass and 1.4 s belongs to
    // the following one.
    player->SetLooping(true);
    RunSeconds(1.5);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_NEAR(player->Time(), 1.4, 2 * kFrame);
    EXPECT_LE(PictureTime(player), player->Time() + 1e-9);
    EXPECT_GT(PictureTime(player), player->Time() - kPicture - 1e-9);
}

// Deactivation acts like Stop, not like Pause: the position goes back to 0.
TEST_F(VideoPlayerTest, DeactivatingTheObjectStopsThePlayer)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_rootstomp_1.mp4"));
    player->Play();
    RunSeconds(1);
    player->GetObject()->SetActive(false);
    // No frame runs after SetActive, so the player and its sound must stop within that call.
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->Audio()->IsPlaying());
    EXPECT_EQ(player->Time(), 0);
    player->GetObject()->SetActive(true);
    // Playback is started by an explicit Play after reactivation; the test does not expect it to
    // resume by itself.
    player->Play();
    RunSeconds(1);
    EXPECT_NEAR(player->Time(), 1, 2 * kFrame);
}

TEST_F(VideoPlayerTest, SoundReachesTheMixerInItsGroupAndStaysSilentWhenMuted)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_woodknocker_1.mp4"));
    // The group is set before Play, and the audio source must have taken it over once the clip is
    // open.
    player->SetOutputGroup(&mixer->Sounds());
    player->Play();
    ASSERT_NE(player->Audio()->Clip(), nullptr);
    EXPECT_EQ(player->Audio()->OutputGroup(), &mixer->Sounds());
    auto loudness = [&] {
        // Half a second of stereo sound: 24000 sample frames of two floats. Every call moves the
        // sound on by that much, so the two calls up to the muted check add up to the 1.0 s
        // expected of the audio clock.
        std::vector<float> out(48000 / 2 * 2);
        mixer->Mix(out.data(), 48000 / 2);
        double sum = 0;
        for (float v : out)
            sum += std::fabs(v);
        return sum;
    };
    EXPECT_GT(loudness(), 1.0);
    player->SetMute(true);
    EXPECT_EQ(loudness(), 0.0);
    // Muted sound keeps its place, so unmuting does not put it out of step with the picture.
    EXPECT_NEAR(player->Audio()->Time(), 1.0, 0.01);
    player->SetMute(false);
    // Mute is off again, so this silence can only come from the group's volume. That shows the
    // sound really passes through the group.
    mixer->Sounds().SetVolume(0);
    EXPECT_EQ(loudness(), 0.0);
}

// Feeds the player paths that hold no playable video and expects the same reason in three places:
// the callback, the log line and the event.
TEST_F(VideoPlayerTest, FilesThatCannotPlayReportTheErrorLineAndEvent)
{
    test::TempDir dir("wp-video");
    auto clip = FileStore::Read(ShippedClip("call_woodknocker_1.mp4"));
    ASSERT_TRUE(clip);
    ASSERT_TRUE(FileStore::WriteAtomically(dir.path / "garbage.mp4", std::string(4096, '\x5a')));
    ASSERT_TRUE(FileStore::WriteAtomically(dir.path / "empty.mp4", ""));
    ASSERT_TRUE(FileStore::WriteAtomically(dir.path / "notes.txt", "not a video at all\n"));
    // The name is the last part of the path, which is how the log and the event refer to a source.
    // For the folder case it is the temporary folder's own name.
    struct Case {
        std::filesystem::path path;
        std::string name;
    };
    const Case cases[] = {
        { dir.path / "missing.mp4", "missing.mp4" },
        { dir.path / "garbage.mp4", "garbage.mp4" },
        { dir.path / "empty.mp4", "empty.mp4" },
        { dir.path / "notes.txt", "notes.txt" },
        { dir.path, dir.path.filename().string() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one log and one event list. These marks, taken before the player exists,
        // keep an error from an earlier case from satisfying the checks.
        const auto since = Log::Next();
        const auto events = runtime.Events().Next();
        VideoPlayer* player = NewPlayer(c.path);
        std::string reason;
        int prepared = 0;
        player->SetErrorReceived([&](VideoPlayer&, const std::string& r) { reason = r; });
        player->SetPrepareCompleted([&](VideoPlayer&) { ++prepared; });
        player->Play();
        // Gives an error that arrives after Play has returned a chance to be delivered.
        RunFrames(2);
        ASSERT_FALSE(reason.empty());
        EXPECT_EQ(prepared, 0);
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_TRUE(Log::Contains("Video error: " + c.name + ": " + reason, since));
        auto errors = runtime.Events().OfKind("video", events);
        ASSERT_FALSE(errors.empty());
        // Looks at the last event, so others recorded before the error do not matter.
        EXPECT_EQ(errors.back()["action"], "error");
        EXPECT_EQ(errors.back()["source"], c.name);
        EXPECT_EQ(errors.back()["reason"], reason);
        // A failed player must stay stopped; a further second would reveal one that starts late.
        RunSeconds(1);
        EXPECT_FALSE(player->IsPlaying());
        // Playing it again says so again; it never counts as playing.
        player->Stop();
        player->Play();
        RunFrames(1);
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_EQ(runtime.Events().OfKind("video", events).back()["action"], "error");
        EXPECT_EQ(runtime.Dispatcher().PendingWork(), 0);
    }
}

TEST_F(VideoPlayerTest, FileCutShortReportsTheErrorWhereItStops)
{
    test::TempDir dir("wp-video");
    auto clip = FileStore::Read(ShippedClip("call_woodknocker_1.mp4"));
    ASSERT_TRUE(clip);
    // Keeps the first third of the bytes. The file can still be opened because the MP4 index lies
    // in that part, so the failure comes during playback and not in Play.
    ASSERT_TRUE(FileStore::WriteAtomically(dir.path / "cut.mp4", clip->substr(0, clip->size() / 3)));
    VideoPlayer* player = NewPlayer(dir.path / "cut.mp4");
    std::string reason;
    int ends = 0;
    player->SetErrorReceived([&](VideoPlayer&, const std::string& r) { reason = r; });
    player->SetLoopPointReached([&](VideoPlayer&) { ++ends; });
    const auto since = Log::Next();
    player->Play();
    EXPECT_TRUE(player->IsPrepared());
    double failedAt = -1;
    // Stops at the frame that brings the error, or after 600 frames, which is 10 s and longer than
    // the whole clip. The time is read after that frame, so the player must keep its position when
    // it fails.
    for (int i = 0; i < 60 * 10 && reason.empty(); ++i) {
        RunFrames(1);
        failedAt = player->Time();
    }
    EXPECT_FALSE(reason.empty());
    // Every picture before the cut was shown first: the error comes with the last of them.
    EXPECT_NEAR(failedAt, PictureTime(player), kPicture);
    // Running into missing data is an error and must not be reported as the end as well.
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(Log::Contains("Video error: cut.mp4: " + reason, since));
    // It played what there was.
    EXPECT_GT(PictureTime(player), 1.0);
}

TEST_F(VideoPlayerTest, DamagedPicturesInTheMiddleAreSkippedAndTheClipStillEnds)
{
    test::TempDir dir("wp-video");
    auto clip = FileStore::Read(ShippedClip("call_thistlehoot_1.mp4"));
    ASSERT_TRUE(clip);
    std::string damaged = *clip;
    // Overwrites 4000 bytes from the middle on, so the clip must have about 8000 bytes or more.
    // The file keeps its size and every offset in it stays valid; the picture data is what
    // suffers. The pattern depends on the position alone, so each run does the same damage.
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 4000; ++i)
        damaged[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(FileStore::WriteAtomically(dir.path / "damaged.mp4", damaged));
    VideoPlayer* player = NewPlayer(dir.path / "damaged.mp4");
    int ends = 0;
    player->SetLoopPointReached([&](VideoPlayer&) { ++ends; });
    player->Play();
    RunSeconds(player->Length() + 0.2);
    EXPECT_EQ(ends, 1);
}

// Other containers and codecs FFmpeg reads, and a clip without sound (timed by the frame clock).
TEST_F(VideoPlayerTest, OtherFormatsAndSilentClipsPlayToTheirEnd)
{
    test::TempDir dir("wp-video");
    // The options are pasted into the ffmpeg command, where -an drops the sound track; sound says
    // whether the player should then have an audio clip.
    struct Case {
        std::string name;
        std::string options;
        bool sound;
    };
    const Case cases[] = {
        { "mpeg4_mp2.mkv", "-c:v mpeg4 -q:v 5 -c:a mp2", true },
        { "silent.mp4", "-c:v libx264 -preset ultrafast -an", false },
        { "mjpeg.avi", "-c:v mjpeg -q:v 5 -an", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = dir.path / c.name;
        // Cuts the source to two seconds and converts it. The single quotes hold paths with spaces
        // together, so the paths themselves must not contain one. Input comes from /dev/null so
        // that ffmpeg does not wait on the terminal.
        const std::string cmd = "ffmpeg -v error -y -t 2 -i '" + ShippedClip("call_woodknocker_1.mp4").string() + "' " + c.options
            + " '" + out.string() + "' </dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        VideoPlayer* player = NewPlayer(out);
        double endedAt = -1;
        const double start = runtime.GetTime().unscaledTime;
        player->SetLoopPointReached([&](VideoPlayer&) { endedAt = runtime.GetTime().unscaledTime - start; });
        player->Play();
        ASSERT_TRUE(player->IsPrepared());
        EXPECT_EQ(player->Width(), 360);
        EXPECT_EQ(player->Audio()->Clip() != nullptr, c.sound);
        // Checks the picture halfway, while the clip still plays. The full length run afterwards
        // makes one and a half lengths in all, enough to pass the end.
        RunSeconds(player->Length() / 2);
        EXPECT_LE(PictureTime(player), player->Time() + 1e-9);
        EXPECT_GT(PictureTime(player), player->Time() - kPicture - 1e-9);
        RunSeconds(player->Length());
        EXPECT_NEAR(endedAt, player->Length(), 2 * kFrame);
    }
}

TEST_F(VideoPlayerTest, FoldersAndNamesWithSpacesAndHashesPlay)
{
    test::TempDir dir("wp-video");
    auto clip = FileStore::Read(ShippedClip("call_pricklepuff_1.mp4"));
    ASSERT_TRUE(clip);
    // These characters have a meaning in URLs. A path treated as one would lose everything after
    // '#' and have "%20" turned into a space, and the file would not be found.
    const auto path = dir.path / "my videos #1" / "clip %20 #2?.mp4";
    // Nothing here creates the folder, so the write has to make it.
    ASSERT_TRUE(FileStore::WriteAtomically(path, *clip));
    VideoPlayer* player = NewPlayer(path);
    player->Play();
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_EQ(player->SourceName(), "clip %20 #2?.mp4");
    RunFrames(10);
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(VideoPlayerTest, ReportsPrepareAndCountsDecodingAsPendingWork)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_nibblewhisk_1.mp4"));
    bool prepared = false;
    player->SetPrepareCompleted([&](VideoPlayer&) { prepared = true; });
    // Unlike Play in the tests above, Prepare returns while the work is still going on. The
    // pending count is how a caller can tell.
    player->Prepare();
    EXPECT_GT(runtime.Dispatcher().PendingWork(), 0);
    EXPECT_FALSE(prepared); // results arrive through the dispatcher, never inside the call
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(prepared);
    EXPECT_TRUE(player->IsPrepared());
    // Preparing must not start playback; that takes a Play of its own.
    EXPECT_FALSE(player->IsPlaying());
    // The first picture shows as soon as the clip is prepared.
    EXPECT_EQ(PictureTime(player), 0);
    ASSERT_EQ(VideoEvents("prepare").size(), 1u);
    EXPECT_EQ(VideoEvents("prepare")[0]["source"], "call_nibblewhisk_1.mp4");

    player->Play();
    RunFrames(3);
    // Playing consumes pictures, so the decoder has work until it is ahead again.
    ASSERT_TRUE(WaitIdle());
}

TEST_F(VideoPlayerTest, NewSourceStopsTheOldOneAndClearShowsNothingOfIt)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_woodknocker_1.mp4"));
    player->Play();
    RunSeconds(1);
    // Clearing in the middle of playback drops the frame but keeps the size, so the texture can
    // still offer a buffer of 360 x 640 pixels.
    player->ClearTexture();
    EXPECT_EQ(player->Texture()->Frame(), nullptr);
    EXPECT_EQ(player->Texture()->Width(), 360);
    const uint8_t* pixels = player->Texture()->Pixels();
    ASSERT_NE(pixels, nullptr);
    // Index 3 is the alpha byte of the first pixel and 360 * 640 * 4 - 1 that of the last, so both
    // ends of the buffer are checked for transparency.
    EXPECT_EQ(pixels[3], 0);
    EXPECT_EQ(pixels[360 * 640 * 4 - 1], 0);

    // Changing the source of a playing player also stops it, which the single "stop" event
    // confirms.
    player->SetSource(ShippedClip("call_rootstomp_1.mp4"));
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_EQ(player->Audio()->Clip(), nullptr);
    EXPECT_EQ(VideoEvents("stop").size(), 1u);
    player->Play();
    EXPECT_TRUE(player->IsPrepared());
    // No frame has run since Play, so the new clip's first picture must be in the texture already.
    EXPECT_NE(player->Texture()->Frame(), nullptr);
}

// A cleared picture is transparent black when the renderer asks for it, and holds no pixels once
// the renderer has its copy.
TEST_F(VideoPlayerTest, ClearedPictureIsMadeOnlyWhenAskedAndGoesOnceUploaded)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_woodknocker_1.mp4"));
    player->Play();
    RunFrames(2);
    player->ClearTexture();
    auto& texture = *player->Texture();
    // Read after the clear, which may itself change it; from here on making and releasing the
    // blank pixels must leave it alone.
    const uint64_t version = texture.Version();
    // The second round asks again after ReleasePixels, so the blank picture has to be made anew.
    for (int upload = 0; upload < 2; ++upload) {
        const uint8_t* pixels = texture.Pixels();
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels[0] | pixels[3], 0);
        EXPECT_EQ(pixels[360 * 640 * 4 - 1], 0);
        texture.ReleasePixels();
        EXPECT_EQ(texture.Width(), 360) << "the size stays";
        EXPECT_EQ(texture.Version(), version) << "the same picture, asked for again";
    }
    // A picture that is shown is the player's; releasing leaves it alone.
    player->SetSource(ShippedClip("call_rootstomp_1.mp4"));
    player->Play();
    const auto shown = texture.Frame();
    ASSERT_NE(shown, nullptr);
    texture.ReleasePixels();
    // The texture hands out the frame's own buffer, not a copy.
    EXPECT_EQ(texture.Pixels(), shown->rgba.data());
}

// Pictures decoded ahead are bounded in bytes: a large clip queues fewer of them than a
// phone-sized one and still shows the picture of each moment and ends at its duration; before
// it plays, a prepared clip holds only its first picture.
TEST_F(VideoPlayerTest, PicturesDecodedAheadStayWithinTheirBytesForLargeClips)
{
    test::TempDir dir("wp-video-large");
    const auto large = dir.path / "large.mp4";
    // Twice the width and height makes four times the bytes: 3,686,400 a picture against 921,600
    // for the original.
    const std::string cmd = "ffmpeg -v error -y -t 2 -i '" + ShippedClip("call_woodknocker_1.mp4").string()
        + "' -vf scale=720:1280 -c:v libx264 -preset ultrafast -c:a aac '" + large.string() + "' </dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    struct Case {
        std::filesystem::path source;
        size_t pictureBytes;
        // The limits come to 6 * 922,624 = 5,535,744 bytes for the small clip and 2 * 3,687,424 =
        // 7,374,848 for the large one.
        size_t mostPictures;
        // A decoded picture's buffer may be a little larger than its pixels.
        size_t Bound() const { return mostPictures * (pictureBytes + 1024); }
    };
    const Case cases[] = {
        { ShippedClip("call_woodknocker_1.mp4"), 360 * 640 * 4, 6 },
        { large, 720 * 1280 * 4, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.filename().string());
        VideoPlayer* player = NewPlayer(c.source);
        double endedAt = -1;
        double start = 0;
        player->SetLoopPointReached([&](VideoPlayer&) { endedAt = runtime.GetTime().unscaledTime - start; });
        // Prepared and not yet playing (a call's clip while it rings): only the first picture.
        player->Prepare();
        ASSERT_TRUE(WaitIdle());
        RunFrames(3);
        // Waiting again after the frames would expose a decoder that goes on working although
        // nothing plays yet.
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(player->IsPrepared());
        EXPECT_EQ(PictureTime(player), 0);
        EXPECT_LE(player->BufferedPictureBytes(), c.pictureBytes + 1024);
        // Set just before Play, so the frames spent on preparing do not count. The callback holds
        // start by reference and sees this value.
        start = runtime.GetTime().unscaledTime;
        player->Play();
        size_t most = 0;
        for (int i = 0; i < 60; ++i) {
            RunFrames(1);
            // Lets the decoder fill its queue after each frame, so the largest value seen is the
            // true peak and not a matter of thread timing.
            ASSERT_TRUE(WaitIdle());
            most = std::max(most, player->BufferedPictureBytes());
            EXPECT_LE(PictureTime(player), player->Time() + 1e-9);
            EXPECT_GT(PictureTime(player), player->Time() - kPicture - 1e-9);
        }
        // Without a lower limit a player that queued nothing would pass the upper one.
        EXPECT_GE(most, c.pictureBytes) << "pictures are decoded ahead";
        EXPECT_LE(most, c.Bound());
        // Paused, the queue stays as it is, within the same bound.
        player->Pause();
        ASSERT_TRUE(WaitIdle());
        EXPECT_LE(player->BufferedPictureBytes(), c.Bound());
        // No frames ran during the pause, so the end is still expected one length after start.
        player->Play();
        RunSeconds(player->Length());
        EXPECT_NEAR(endedAt, player->Length(), 2 * kFrame);
        player->Release();
        EXPECT_EQ(player->BufferedPictureBytes(), 0u) << "released, nothing decoded ahead is held";
    }
}

// In the window the clock is the sound the device has taken; pictures must stay with it.
TEST_F(VideoPlayerTest, WindowTimingKeepsPicturesWithTheAudioClock)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_finstep_1.mp4"));
    player->SetTiming(VideoTiming::RealTime);
    // The pictures are made ready before playback starts, so the comparison does not measure how
    // long opening the file takes.
    player->Prepare();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(player->IsPrepared());
    player->Play();
    std::vector<float> out(2048 * 2);
    double worst = 0;
    int ends = 0;
    player->SetLoopPointReached([&](VideoPlayer&) { ++ends; });
    // The device takes sound in blocks of uneven size, not in step with the frames.
    const int blocks[] = { 512, 1024, 512, 256, 768 };
    for (int i = 0; ends == 0 && i < 2000; ++i) {
        // Five blocks hold 3072 samples, about 614 a frame, while 1/60 s at 48 kHz is 800. The
        // sound thus falls behind the frame clock, and pictures that followed the frames would
        // drift away from it. The loop's 2000 frames still give about 25 s of sound.
        mixer->Mix(out.data(), blocks[i % 5]);
        runtime.Step(kFrame);
        ASSERT_TRUE(WaitIdle());
        // Once either has stopped, the sound's position no longer says which picture is due.
        if (player->IsPlaying() && player->Audio()->IsPlaying())
        {
            // The picture due at the sound's position is the last one that starts at or before it.
            const double due = std::floor(player->Audio()->Time() / kPicture + 1e-6) * kPicture;
            // A sound position of 0.10 s makes 0.067 the due time. The small addition there keeps
            // a position just short of a boundary from counting as the picture before.
            worst = std::max(worst, std::fabs(due - PictureTime(player)));
        }
    }
    EXPECT_EQ(ends, 1);
    // A single picture too early or too late would be off by 0.067 and fail; the allowance covers
    // small differences in timestamps.
    EXPECT_LT(worst, 0.040);
}

} // namespace
