#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace wp;

namespace {

constexpr double kFrame = 1.0 / 60;

std::filesystem::path ShippedClip(const std::string& name) { return std::filesystem::path(WP_BINARY_DIR) / "content" / "videos" / name; }

class VideoPlayerTest : public ::testing::Test {
protected:
    VideoPlayerTest()
    {
        Log::SetConsoleEnabled(false);
        runtime.GetServices().Provide<AudioMixer>(mixer);
    }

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

    std::vector<nlohmann::json> VideoEvents(const std::string& action)
    {
        std::vector<nlohmann::json> out;
        for (auto& e : runtime.Events().OfKind("video"))
            if (e["action"] == action)
                out.push_back(e);
        return out;
    }

    Runtime runtime;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>();
};

TEST_F(VideoPlayerTest, ShippedClipPlaysToItsEndAtItsDurationOnTheVirtualClock)
{
    VideoPlayer* player = NewPlayer(ShippedClip("call_woodknocker_1.mp4"));
    int ends = 0;
    double endedAt = -1;
    player->SetLoopPointReached([&](VideoPlayer&) {
        ++ends;
        endedAt = runtime.GetTime().unscaledTime;
    });
    RunFrames(1);
    const double start = runtime.GetTime().unscaledTime;
    player->Play();
    ASSERT_TRUE(player->IsPrepared());
    EXPECT_EQ(player->Width(), 360);
    EXPECT_EQ(player->Height(), 640);
    EXPECT_EQ(player->Texture()->Width(), 360);
    EXPECT_EQ(player->Texture()->Height(), 640);
    const double length = player->Length();
    EXPECT_NEAR(length, 8.0, 0.1);
    RunFrames(static_cast<int>(length * 60) + 10);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(endedAt - start, length, kFrame + 1e-9);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(VideoEvents("ended").size(), 1u);
    EXPECT_EQ(VideoEvents("ended")[0]["source"], "call_woodknocker_1.mp4");
}

TEST_F(VideoPlayerTest, MissingFileReportsTheErrorLineAndEvent)
{
    VideoPlayer* player = NewPlayer("/nonexistent/folder/missing clip.mp4");
    std::string reason;
    player->SetErrorReceived([&](VideoPlayer&, const std::string& r) { reason = r; });
    const auto since = Log::Next();
    player->Play();
    RunFrames(2);
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(Log::Contains("Video error: missing clip.mp4: " + reason, since));
    ASSERT_EQ(VideoEvents("error").size(), 1u);
}

} // namespace
