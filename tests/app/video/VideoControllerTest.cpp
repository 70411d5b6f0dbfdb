/*
 * Checks how the video controller drives its player: choosing a clip from the store or the
 * package, playing, pausing, replaying, reporting the end and following the sound switches. The
 * fixture steps the runtime and the audio mixer together by fixed frames, so clip times can be
 * computed in advance. Results are read from the player's state, from the "video" events and from
 * the log. SetUrl or SetClip selects and prepares a clip, and PlayCurrent then starts it with an
 * optional listener for its end.
 */
#include "app/video/VideoController.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/RawImage.h"
#include "framework/AudioManager.h"
#include "tests/app/video/VideoTestSupport.h"

#include <gtest/gtest.h>

using namespace videotest;
using wp::test::TempDir;

namespace {

constexpr double kFrame = 1.0 / 60;

// Two clips are put into the store and the rest of the content is used as shipped, so a test can
// tell store clips from package clips by name. The audio and controller pointers refer to
// components created in the runtime of this fixture.
class VideoControllerTest : public ::testing::Test {
protected:
    VideoControllerTest()
    {
        wp::Log::SetConsoleEnabled(false);
        rt.GetPaths().persistentDataPath = data.path;
        rt.GetPaths().contentPath = BuiltContent();
        rt.GetServices().Provide<wp::AudioMixer>(mixer);
        for (const char* name : { "call_woodknocker_1.mp4", "call_finstep_1.mp4" })
            EXPECT_TRUE(wp::FileStore::WriteAtomically(data.path / "videos" / name, *wp::FileStore::Read(BuiltContent() / "videos" / name)));
        audio = rt.CreateObject("AudioManager")->AddComponent<AudioManager>();
        // The first function reads soundOn each time it is asked, so a test flips the switch by
        // assigning that member. The second switch stays on.
        audio->SetStoredSwitches({ [this] { return soundOn; }, [] { return true; } });
        controller = rt.CreateObject("VideoCall")->AddComponent<VideoController>();
    }

    // The mixer moves by the same time as the runtime in each frame. Stepping the runtime alone
    // would let picture and sound drift apart.
    void RunFrames(int n)
    {
        for (int i = 0; i < n; ++i) {
            rt.Step(kFrame);
            mixer->Advance(kFrame);
        }
    }
    // Rounds to whole frames at 60 per second, so 0.5 seconds is 30 frames.
    void RunSeconds(double s) { RunFrames(static_cast<int>(std::lround(s * 60))); }

    // Joins action and source as in "play call_finstep_1.mp4", so a test can compare the order of
    // events as one list.
    std::vector<std::string> VideoActions(int64_t since = 0)
    {
        std::vector<std::string> actions;
        for (auto& e : rt.Events().OfKind("video", since))
            actions.push_back(e["action"].get<std::string>() + " " + e["source"].get<std::string>());
        return actions;
    }

    wp::VideoClip Shipped(const std::string& name) { return VideoController::ShippedClip(name); }

    TempDir data { "wp-controller" };
    wp::Runtime rt;
    std::shared_ptr<wp::AudioMixer> mixer = std::make_shared<wp::AudioMixer>();
    bool soundOn { true };
    AudioManager* audio { nullptr };
    VideoController* controller { nullptr };
};

TEST_F(VideoControllerTest, SetUrlThenPlayCurrentPlaysTheStoreClipFromItsStartAndCallsBackOnceAtItsEnd)
{
    wp::RawImage* image = rt.CreateObject("Picture")->AddComponent<wp::RawImage>();
    controller->SetTargetImage(image);
    EXPECT_EQ(image->Texture(), controller->Player()->Texture());

    controller->SetUrl("call_woodknocker_1.mp4");
    // A plain name is looked up in the store folder. The clip is selected but does not play until
    // PlayCurrent.
    EXPECT_EQ(controller->Player()->Source(), data.path / "videos" / "call_woodknocker_1.mp4");
    EXPECT_FALSE(controller->Player()->IsPlaying());
    int ended = 0;
    const double start = rt.GetTime().unscaledTime;
    double endedAt = 0;
    controller->PlayCurrent([&] {
        ++ended;
        endedAt = rt.GetTime().unscaledTime - start;
    });
    EXPECT_TRUE(controller->Player()->IsPlaying());
    const double length = controller->Player()->Length();
    // Runs one second past the end, so a second call of the listener would be counted.
    RunSeconds(length + 1);
    EXPECT_EQ(ended, 1);
    // The end can only be noticed on a frame, hence the tolerance of two frames.
    EXPECT_NEAR(endedAt, length, 2 * kFrame);
    EXPECT_EQ(VideoActions(), (std::vector<std::string> { "prepare call_woodknocker_1.mp4", "play call_woodknocker_1.mp4", "ended call_woodknocker_1.mp4" }));
}

TEST_F(VideoControllerTest, OnlyTheLastPlayCallsListenerRunsAndRemovingItSilencesTheEnd)
{
    // Repeated selection must not add up to several end reports later.
    controller->SetUrl("call_finstep_1.mp4");
    controller->SetUrl("call_finstep_1.mp4");
    controller->SetUrl("call_finstep_1.mp4");
    int first = 0;
    int second = 0;
    controller->PlayCurrent([&] { ++first; });
    RunSeconds(1);
    // Restarts the clip after one second with another listener. The first one is replaced, so it
    // stays at 0 although the clip does reach its end.
    controller->PlayCurrent([&] { ++second; });
    RunSeconds(controller->Player()->Length() + 0.5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // ReplayVideo takes no listener and keeps the one that is set.
    controller->ReplayVideo();
    RunSeconds(controller->Player()->Length() + 0.5);
    EXPECT_EQ(second, 2); // the listener stays after it ran

    controller->RemoveEndedAction();
    controller->ReplayVideo();
    RunSeconds(controller->Player()->Length() + 0.5);
    EXPECT_EQ(second, 2);
}

TEST_F(VideoControllerTest, PlayRightAfterSetUrlStartsWhenTheClipIsPreparedInTheWindow)
{
    // With this timing the clip may still be in preparation when PlayCurrent returns. IsPlaying
    // then means that playing was asked for, and the request has to last until the clip is ready,
    // with its sound starting too.
    controller->Player()->SetTiming(wp::VideoTiming::RealTime);
    controller->SetUrl("call_woodknocker_1.mp4");
    int ended = 0;
    controller->PlayCurrent([&] { ++ended; });
    EXPECT_TRUE(controller->Player()->IsPlaying());
    ASSERT_TRUE(wp::test::Settle(rt, [&] { rt.Step(kFrame); }, [&] { return controller->Player()->IsPrepared(); }));
    EXPECT_TRUE(controller->Player()->IsPlaying());
    EXPECT_TRUE(controller->Player()->Audio()->IsPlaying());
}

TEST_F(VideoControllerTest, SetUrlStopsAndClearsThePictureSetClipDoesNeither)
{
    controller->PlayClip(Shipped("call_rootstomp_1.mp4"));
    RunSeconds(1);
    ASSERT_NE(controller->Player()->Texture()->Frame(), nullptr);
    controller->SetClip(Shipped("call_cheddarzoom_1.mp4"));
    EXPECT_NE(controller->Player()->Texture()->Frame(), nullptr); // the old picture stays until the new one

    // Gets the second clip playing, so that SetUrl has something to stop and the "stop" event can
    // appear.
    controller->PlayCurrent();
    RunSeconds(1);
    const auto since = rt.Events().Next();
    controller->SetUrl("call_finstep_1.mp4");
    EXPECT_FALSE(controller->Player()->IsPlaying());
    EXPECT_EQ(controller->Player()->Texture()->Frame(), nullptr);
    const uint8_t* pixels = controller->Player()->Texture()->Pixels();
    ASSERT_NE(pixels, nullptr);
    // The buffer still exists without a frame, and its first pixel has all four channels at zero,
    // so a picture showing this texture does not keep the old image.
    EXPECT_EQ(pixels[0] + pixels[1] + pixels[2] + pixels[3], 0);
    EXPECT_EQ(VideoActions(since), (std::vector<std::string> { "stop call_cheddarzoom_1.mp4", "prepare call_finstep_1.mp4" }));
}

TEST_F(VideoControllerTest, PauseAndResumeKeepThePosition)
{
    controller->SetUrl("call_finstep_1.mp4");
    controller->PlayCurrent();
    RunSeconds(2);
    controller->PauseVideo();
    const double at = controller->Player()->Time();
    RunSeconds(2);
    // Compared exactly, because a paused clip must not move at all. After resuming, the position
    // depends on frames and gets a tolerance.
    EXPECT_DOUBLE_EQ(controller->Player()->Time(), at);
    controller->ResumeVideo();
    RunSeconds(1);
    EXPECT_NEAR(controller->Player()->Time(), at + 1, 2 * kFrame);
    controller->StopVideo();
    // Stopping rewinds, unlike pausing.
    EXPECT_EQ(controller->Player()->Time(), 0);
    EXPECT_FALSE(controller->Player()->IsPlaying());
}

TEST_F(VideoControllerTest, MissingAndRefusedStoreClipsAreReportedNotShownAsPlaying)
{
    const auto since = wp::Log::Next();
    const auto events = rt.Events().Next();
    int ended = 0;
    controller->PlayUrl("call_gnawbert_1.mp4", [&] { ++ended; });
    // A few frames give the player time to try the clip and report the error.
    RunFrames(3);
    EXPECT_FALSE(controller->Player()->IsPlaying());
    bool logged = false;
    for (const auto& line : wp::Log::Since(since))
        logged = logged || line.text.starts_with("Video error: call_gnawbert_1.mp4: ");
    EXPECT_TRUE(logged);

    controller->PlayUrl("../../secrets.mp4", [&] { ++ended; });
    RunFrames(3);
    EXPECT_FALSE(controller->Player()->IsPlaying());
    EXPECT_TRUE(wp::Log::Contains("Video error: ../../secrets.mp4: not a plain file name", since));
    // The events are fetched here, before the two package cases below, so exactly two errors are
    // expected.
    auto errors = rt.Events().OfKind("video", events);
    std::vector<std::string> failed;
    for (auto& e : errors)
        if (e["action"] == "error")
            failed.push_back(e["source"]);
    EXPECT_EQ(failed, (std::vector<std::string> { "call_gnawbert_1.mp4", "../../secrets.mp4" }));
    // ShippedClip does not turn a name with a path into a clip, and the log line therefore has
    // nothing between its two colons.
    controller->PlayClip(Shipped("../videos/call_finstep_1.mp4"), [&] { ++ended; });
    RunFrames(3);
    EXPECT_FALSE(controller->Player()->IsPlaying());
    EXPECT_TRUE(wp::Log::Contains("Video error: : no shipped clip", since));
    // However the path is built, only the content's own videos folder holds shipped clips.
    controller->PlayClip({ BuiltContent() / "videos" / ".." / "server" / "videos" / "call_finstep_2.mp4" }, [&] { ++ended; });
    RunFrames(3);
    EXPECT_FALSE(controller->Player()->IsPlaying());
    EXPECT_TRUE(wp::Log::Contains("Video error: call_finstep_2.mp4: not a shipped clip", since));
    // One listener count covers all four attempts. The long run shows that a clip that failed does
    // not report an end later either.
    RunSeconds(10);
    EXPECT_EQ(ended, 0);
}

TEST_F(VideoControllerTest, SoundPlaysInTheSoundsGroupAndIsMutedWhileTheSoundSwitchIsOff)
{
    controller->SetUrl("call_woodknocker_1.mp4");
    controller->PlayCurrent();
    EXPECT_EQ(controller->Player()->Audio()->OutputGroup(), &mixer->Sounds());
    EXPECT_FALSE(controller->Player()->Mute());
    soundOn = false;
    // The switch is read during a frame, so the change shows after one step and not at the
    // assignment.
    RunFrames(1);
    EXPECT_TRUE(controller->Player()->Mute());
    // Room for 4800 frames of two channels, 9600 values in all.
    std::vector<float> out(4800 * 2);
    mixer->Mix(out.data(), 4800);
    for (float v : out)
        ASSERT_EQ(v, 0.f);
    soundOn = true;
    // The switch is on again, but the separate mute still silences the clip: either of the two is
    // enough.
    audio->SetMuteSound(true);
    RunFrames(1);
    EXPECT_TRUE(controller->Player()->Mute());
    audio->SetMuteSound(false);
    RunFrames(1);
    EXPECT_FALSE(controller->Player()->Mute());
    mixer->Mix(out.data(), 4800);
    // Adds absolute values, since positive and negative samples would cancel each other out.
    double sum = 0;
    for (float v : out)
        sum += std::fabs(v);
    EXPECT_GT(sum, 0.1);
}

// The feed prepares its clip while the full-screen player is still hidden (inactive).
TEST_F(VideoControllerTest, AClipPreparedWhileTheObjectIsInactiveKeepsItsSoundAndItsEndListener)
{
    wp::Object* hidden = rt.CreateObject("Hidden");
    hidden->SetActive(false);
    auto* player = hidden->AddComponent<wp::VideoPlayer>();
    auto* late = hidden->AddComponent<VideoController>();
    // The player is handed over by hand and prepares its clip while the object is inactive.
    // Activating the object afterwards must not lose the prepared sound or its output group.
    late->_videoPlayer = player;
    late->SetClip(Shipped("call_finstep_1.mp4"));
    ASSERT_TRUE(wp::test::Settle(rt, [&] { RunFrames(1); }, [&] { return player->IsPrepared(); }));
    hidden->SetActive(true);
    int ends = 0;
    late->PlayCurrent([&] { ++ends; });
    ASSERT_NE(player->Audio(), nullptr);
    EXPECT_NE(player->Audio()->Clip(), nullptr);
    EXPECT_EQ(player->Audio()->OutputGroup(), &mixer->Sounds());
    EXPECT_TRUE(player->Audio()->IsPlaying());
    RunSeconds(player->Length() + 0.5);
    EXPECT_EQ(ends, 1);
}

TEST_F(VideoControllerTest, ALoopingPlayerCallsTheListenerAtTheEndOfEveryPass)
{
    controller->Player()->SetLooping(true);
    controller->SetClip(Shipped("call_cheddarzoom_1.mp4"));
    int ends = 0;
    controller->PlayCurrent([&] { ++ends; });
    // Ends half a second into the fourth pass, so three ends have been reached and the player is
    // still running.
    RunSeconds(controller->Player()->Length() * 3 + 0.5);
    EXPECT_EQ(ends, 3);
    EXPECT_TRUE(controller->Player()->IsPlaying());
}

} // namespace
