/*
 * Plays a short video feed through the real player view on a virtual clock and checks its
 * controls, its calls to the feed and its downloads. The fixture serves clips over loopback, ships
 * one of them, lists three in the feed table, builds the view under a fake feed screen and lets
 * the store settle before binding handlers. Tests then press buttons and step frames, reading the
 * results from the first control image, the button states, the feed's counters and the event log.
 * Timing is counted in frames of 1/60 s, so it doesn't depend on machine speed.
 */
#include "app/data/ZezIzaVideoConfigSO.h"
#include "app/feed/ZezIzaScreen.h"
#include "app/video/VideoController.h"
#include "app/video/VideoPlayContent.h"
#include "app/video/VideoPlayContentView.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/EventHaptics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "tests/app/video/VideoTestSupport.h"

#include <gtest/gtest.h>

using namespace videotest;
using wp::test::LoopbackHttpServer;
using wp::test::TempDir;

namespace {

constexpr double kFrame = 1.0 / 60;

// The feed screen as the player sees it: it counts what it is asked and loads the next clip.
class FakeFeed : public ZezIzaScreen {
public:
    void NextVideo() override { ++next; }
    void PrevVideo() override { ++prev; }
    void ShowMainContent() override { ++main; }
    int next { 0 };
    int prev { 0 };
    int main { 0 };
};

class VideoPlayContentTest : public ::testing::Test {
protected:
    VideoPlayContentTest()
    {
        ServeContentServer(server);
        MakeContent(content.path, { "Woodknocker_Drum_Solo.mp4" }, "");
        // StoreRun loads the settings from the content folder in its constructor, so that folder
        // must be filled first.
        run = std::make_unique<StoreRun>(data.path, content.path, server.Url("/videos/"));
        auto& rt = run->rt;
        rt.GetServices().Provide<wp::AudioMixer>(mixer);
        rt.GetServices().Provide<wp::Haptics>(std::make_shared<wp::EventHaptics>(rt.Events()));
        auto feedTable = std::make_shared<ZezIzaVideoConfigSO>();
        auto entry = [](int index, std::string name, std::string local) {
            ZezIzaVideoConfigItem item;
            item.Index = index;
            item.Name = std::move(name);
            item.LocalClip = std::move(local);
            return item;
        };
        feedTable->DataList = { entry(0, "Woodknocker_Drum_Solo.mp4", "Woodknocker_Drum_Solo.mp4"),
            entry(1, "Nibblewhisk_Cheese_Disco.mp4", ""), entry(2, "Thistlehoot_Moonlight_Sway.mp4", "") };
        run->manager->GameConfigsList.push_back(feedTable);
        wp::UiSystem::Install(rt);
        feed = rt.CreateObject("ZezIzaScreen")->AddComponent<FakeFeed>();
        wp::Object* root = VideoPlayContentView::Build(feed->GetObject());
        player = VideoPlayContentView::VideoPlayContentOf(root);
        // A gtest ASSERT returns from its function and can't be used in a constructor, hence
        // EXPECT; a failed start is reported but the setup goes on.
        EXPECT_TRUE(run->Start());
        Bind();
        player->VideoController()->SetClip(VideoController::ShippedClip("Woodknocker_Drum_Solo.mp4"));
    }

    // The handlers the feed screen gives its player.
    void Bind()
    {
        player->Init({ [f = feed] { f->NextVideo(); }, [f = feed] { f->PrevVideo(); },
            [f = feed] { f->ShowMainContent(); } });
    }

    void RunFrames(int n)
    {
        for (int i = 0; i < n; ++i) {
            run->rt.Step(kFrame);
            // The test steps the mixer by hand, by the same amount as the runtime, so that sound
            // and frames stay on one clock.
            mixer->Advance(kFrame);
        }
    }
    // Rounds to the nearest frame, 0.3 s being 18, so a product just below a whole number doesn't
    // lose one.
    void RunSeconds(double s) { RunFrames(static_cast<int>(std::lround(s * 60))); }

    bool Visible(wp::Button* b) { return b->GetObject()->ActiveInHierarchy(); }
    float Alpha() { return player->_uiImageList.front()->GetColor().a; }
    bool Clickable() { return player->_uiButtonList.front()->Interactable(); }

    TempDir data { "wp-playcontent" };
    TempDir content { "wp-playcontent-content" };
    LoopbackHttpServer server;
    // Declared after the folders and the server, so it is destroyed before them and the runtime
    // never outlives what it reads.
    std::unique_ptr<StoreRun> run;
    std::shared_ptr<wp::AudioMixer> mixer = std::make_shared<wp::AudioMixer>();
    FakeFeed* feed { nullptr };
    VideoPlayContent* player { nullptr };
};

TEST_F(VideoPlayContentTest, InitFetchesTheFeedVideosThatAreNotShipped)
{
    ASSERT_TRUE(run->RunUntil([&] { return run->store->IsIdle(); }));
    EXPECT_EQ(server.RequestCount("/videos/Nibblewhisk_Cheese_Disco.mp4"), 1);
    EXPECT_EQ(server.RequestCount("/videos/Thistlehoot_Moonlight_Sway.mp4"), 1);
    EXPECT_EQ(server.RequestCount("/videos/Woodknocker_Drum_Solo.mp4"), 0);
    EXPECT_TRUE(run->store->IsFileExist("Nibblewhisk_Cheese_Disco.mp4"));
    EXPECT_TRUE(run->store->IsFileExist("Thistlehoot_Moonlight_Sway.mp4"));
}

TEST_F(VideoPlayContentTest, ControlsShowFadeOutAfterThreeSecondsAndStopReactingHalfASecondLater)
{
    // Starting from zero proves that PlayVideo brings the controls up.
    for (wp::Image* image : player->_uiImageList)
        image->SetAlpha(0);
    player->PlayVideo();
    EXPECT_TRUE(Visible(player->_btnPause.Get()));
    EXPECT_FALSE(Visible(player->_btnPlay.Get()));
    EXPECT_TRUE(player->VideoController()->Player()->IsPlaying());
    RunFrames(4); // 20 alpha a second: shown within 0.05 s
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    EXPECT_TRUE(Clickable());
    // 4 + 174 = 178 frames, just short of the 180 that make three seconds.
    RunSeconds(2.9);
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    // Now 196 frames, between the start of the fade at 180 and its end at 210; the buttons still
    // react here.
    RunSeconds(0.3);
    EXPECT_LT(Alpha(), 1.f);
    EXPECT_GT(Alpha(), 0.f);
    EXPECT_TRUE(Clickable());
    RunSeconds(0.4);
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
    for (wp::Button* b : player->_uiButtonList)
        EXPECT_FALSE(b->Interactable());
}

TEST_F(VideoPlayContentTest, EveryPressKeepsTheControlsForThreeMoreSecondsAndPauseSwapsTheButtons)
{
    player->PlayVideo();
    RunSeconds(2);
    player->_btnPause->Press();
    EXPECT_FALSE(player->VideoController()->Player()->IsPlaying());
    EXPECT_TRUE(Visible(player->_btnPlay.Get()));
    EXPECT_FALSE(Visible(player->_btnPause.Get()));
    // 4.5 s after the start: the first three seconds have run out, but the pause press at 2 s
    // holds the controls until 5 s.
    RunSeconds(2.5);
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    player->_btnPlay->Press();
    EXPECT_TRUE(player->VideoController()->Player()->IsPlaying());
    EXPECT_TRUE(Visible(player->_btnPause.Get()));
    EXPECT_FALSE(Visible(player->_btnPlay.Get()));
    RunSeconds(1);
    player->_btnShowUI->Press();
    // The play press at 4.5 s would hold them until 7.5 s; it is now 8.4 s, so only the press at
    // 5.5 s explains full alpha.
    RunSeconds(2.9);
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    RunSeconds(0.7);
    EXPECT_FALSE(Clickable());
}

TEST_F(VideoPlayContentTest, NextAndPreviousAreAskedOfTheFeedBackStopsTheVideoAndShowsTheList)
{
    player->PlayVideo();
    player->_btnNext->Press();
    player->_btnPrev->Press();
    // Unequal counts, one next and two previous, would expose swapped handlers.
    player->_btnPrev->Press();
    EXPECT_EQ(feed->next, 1);
    EXPECT_EQ(feed->prev, 2);
    // Binding twice replaces the bindings.
    Bind();
    player->_btnNext->Press();
    // Handlers added to the old ones would have made this 3.
    EXPECT_EQ(feed->next, 2);

    // Marks the place in the event log, so haptics of the earlier presses aren't counted.
    const auto events = run->rt.Events().Next();
    player->_btnBack->Press();
    EXPECT_EQ(feed->main, 1);
    // The fake feed only counts the call, so the player itself must have stopped the video.
    EXPECT_FALSE(player->VideoController()->Player()->IsPlaying());
    auto haptics = run->rt.Events().OfKind("haptic", events);
    ASSERT_EQ(haptics.size(), 1u);
    EXPECT_EQ(haptics[0]["type"], "LightImpact");
}

TEST_F(VideoPlayContentTest, TheControlsComeBackWhenTheVideoEnds)
{
    player->PlayVideo();
    const double length = player->VideoController()->Player()->Length();
    RunSeconds(4);
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
    // Ends 0.2 s after the clip, enough for the 0.05 s fade-in and well before the next fade-out.
    // The clip must last longer than 4 s, since a negative time runs no frames.
    RunSeconds(length - 4 + 0.2);
    EXPECT_FALSE(player->VideoController()->Player()->IsPlaying());
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    EXPECT_TRUE(Clickable());
}

} // namespace
