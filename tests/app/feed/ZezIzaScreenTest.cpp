/*
 * Drives the video feed screen inside a complete home scene and checks its list, locks, playback,
 * stepping, leaving and late downloads. A test builds a rig, sets the user's unlocks before
 * opening the feed, then taps or presses and reads the result from the screen, the player, the
 * event stream or the log. Playback shows up a frame or two later, so frames are run before the
 * playing source is read. Event and log positions are taken just before the action under test, so
 * that earlier entries do not count.
 */
#include "tests/app/feed/FeedRig.h"

#include "app/feed/CannotZezizaPopup.h"
#include "app/home/HomeScreen.h"
#include "tests/support/LoopbackHttpServer.h"

#include <future>
#include <fstream>
#include <iterator>

using namespace feedtest;

// ---------------------------------------------------------------- entry and the list

TEST(ZezIzaScreenEntry, TheHomeScreenOpensTheFeedOnlyAfterAFirstFinishedCall)
{
    // Each value gets its own rig, so the popup opened in the refused case cannot still be showing
    // in the allowed one.
    for (bool done : { false, true }) {
        FeedRig rig({ .doneVideoCall = done });
        auto* home = rig.ui->ShowScreen<HomeScreen>();
        rig.Frames(1);
        rig.Tap(rig.Find("ClickZezIza"));
        EXPECT_EQ(rig.screen->IsShowing(), done);
        EXPECT_EQ(home->IsShowing(), !done);
        auto* gate = rig.ui->GetPopup<CannotZezizaPopup>();
        EXPECT_EQ(gate && gate->IsShowing(), !done);
    }
}

TEST(ZezIzaScreenList, OneItemPerRecordWithPictureNameAndTheLockRule)
{
    FeedRig rig;
    rig.User().UnlockedVideo = { 4 }; // marked locked, unlocked by the user
    rig.SettleStore();
    rig.Open();
    ASSERT_EQ(rig.screen->_videoList.size(), 9u);
    EXPECT_FALSE(rig.screen->_cellItem->GetObject()->ActiveSelf()) << "the template stays hidden";
    EXPECT_EQ(rig.Item(0)->GetObject()->Name(), "_cellItem (0)");
    EXPECT_EQ(rig.Item(0)->_txtVideoName->GetText(), "Woodknocker Drum Solo");
    EXPECT_EQ(rig.Item(0)->_imgThumbnail->Sprite(), "thumb_woodknocker_drum_solo.png");
    // A view is locked when its record is marked and its index is not in the user's list: 4 is
    // marked but reads false here, while 3, 6 and 7 stay locked.
    const std::vector<bool> locked { false, false, false, true, false, false, true, true, false };
    for (size_t i = 0; i < locked.size(); ++i) {
        EXPECT_EQ(rig.Item(i)->IsLock(), locked[i]) << i;
        EXPECT_TRUE(rig.Item(i)->GetObject()->ActiveSelf());
    }
    EXPECT_TRUE(rig.screen->_goMainContent->ActiveSelf());
    EXPECT_FALSE(rig.PlayerShown());
}

TEST(ZezIzaScreenList, ViewsAreReusedAndFurtherViewsHideWhenTheTableShrinks)
{
    FeedRig rig({ .feed = Feed({ false, false, false, false }) });
    rig.Open();
    ASSERT_EQ(rig.screen->_videoList.size(), 4u);
    ZezIzaUIItem* first = rig.Item(0);
    // The table is shortened in place, in the config the screen reads, so the next opening meets
    // two records with four views already made.
    auto* table = rig.data->GetConfig<ZezIzaVideoConfigSO>();
    table->DataList.resize(2);
    rig.screen->OnHide();
    rig.Open();
    EXPECT_EQ(rig.screen->_videoList.size(), 4u);
    // The same pointer proves that the view was filled again rather than replaced by a new one.
    // The spare views stay in the list, inactive and without data, ready for a longer table.
    EXPECT_EQ(rig.Item(0), first);
    EXPECT_TRUE(rig.Item(1)->GetObject()->ActiveSelf());
    EXPECT_FALSE(rig.Item(2)->GetObject()->ActiveSelf());
    EXPECT_FALSE(rig.Item(3)->Data().has_value());
}

// ---------------------------------------------------------------- playing from the list

TEST(ZezIzaScreenPlay, ATapOnAFreeVideoPlaysItFullScreen)
{
    FeedRig rig;
    rig.Open();
    // The position is taken after opening, so exactly one click and one haptic must come from the
    // tap itself.
    const int64_t since = rig.rt.Events().Next();
    rig.TapItem(1);
    EXPECT_TRUE(rig.PlayerShown());
    EXPECT_FALSE(rig.screen->_goMainContent->ActiveSelf());
    EXPECT_EQ(rig.screen->_currentVideoPlayingIndex, 1);
    rig.Frames(2);
    EXPECT_TRUE(rig.Player()->IsPlaying());
    EXPECT_EQ(rig.PlayingSource(), "Rootstomp_Stomp_Dance.mp4");
    EXPECT_EQ(rig.Clicks(since), 1);
    EXPECT_EQ(rig.Haptics(since), 1);
    EXPECT_TRUE(rig.rt.Events().OfKind("analytics", since).empty()) << "the feed logs no analytics";
}

TEST(ZezIzaScreenPlay, ATapOnALockedVideoUnlocksItForGoodAndPlaysIt)
{
    // The folder is declared outside the inner block because it has to outlive the first run; the
    // second run reads the unlock back from it.
    wp::test::TempDir data("wp-feed");
    {
        FeedRig rig({ .dataDir = data.path });
        rig.Open();
        rig.TapLock(4);
        EXPECT_FALSE(rig.Item(4)->IsLock());
        EXPECT_EQ(rig.User().UnlockedVideo, std::vector<int> { 4 });
        EXPECT_TRUE(rig.PlayerShown());
        rig.Frames(2);
        EXPECT_EQ(rig.PlayingSource(), "Pricklepuff_Cactus_Cha_Cha.mp4");
        // Already on disk: the app may be killed now.
        rig.rt.Prefs().Open(data.path / "elsewhere.json");
    }
    // The first run's preferences were pointed at another file before it ended, so a preference
    // write during its shutdown could not have put the unlock here. Item 3 is still locked, which
    // shows that only the tapped record was opened.
    FeedRig again({ .dataDir = data.path });
    again.Open();
    EXPECT_FALSE(again.Item(4)->IsLock());
    EXPECT_TRUE(again.Item(3)->IsLock());
}

// ---------------------------------------------------------------- next and previous

TEST(ZezIzaScreenSteps, NextAndPreviousWrapAroundTheTable)
{
    FeedRig rig({ .feed = Feed({ false, false, false, false, false }) });
    rig.Open();
    rig.TapItem(4);
    // Index 4 is the last of five, so next goes to 0. The three steps back then go 0 to 4, 4 to 3
    // and 3 to 2. The clips repeat every three records, so index 2 is the third clip.
    rig.Next();
    EXPECT_EQ(rig.screen->_currentVideoPlayingIndex, 0);
    rig.Frames(1);
    EXPECT_EQ(rig.PlayingSource(), "Woodknocker_Drum_Solo.mp4");
    rig.Prev();
    EXPECT_EQ(rig.screen->_currentVideoPlayingIndex, 4);
    rig.Prev();
    rig.Prev();
    EXPECT_EQ(rig.screen->_currentVideoPlayingIndex, 2);
    rig.Frames(1);
    EXPECT_EQ(rig.PlayingSource(), "Pricklepuff_Cactus_Cha_Cha.mp4");
    EXPECT_TRUE(rig.Player()->IsPlaying());
}

TEST(ZezIzaScreenSteps, ALockedVideoAsksWhileTheCurrentOneGoesOnAndCloseLeavesTheIndexOnIt)
{
    FeedRig rig({ .feed = Feed({ false, true, false }) });
    rig.Open();
    rig.TapItem(0);
    rig.Frames(2);
    rig.Next();
    ASSERT_TRUE(rig.PopupShowing());
    EXPECT_EQ(rig.Popup()->_txtVideoName->GetText(), "Rootstomp Stomp Dance");
    EXPECT_EQ(rig.Popup()->_imgThumbnail->Sprite(), "thumb_rootstomp_stomp_dance.png");
    // The index already names the locked record while the player still shows record 0. The two
    // differ for as long as the popup is open, so the index alone does not tell what is playing.
    EXPECT_EQ(rig.screen->_currentVideoPlayingIndex, 1);
    rig.Seconds(0.5);
    EXPECT_EQ(rig.PlayingSource(), "Woodknocker_Drum_Solo.mp4");
    EXPECT_TRUE(rig.Player()->IsPlaying()) << "the video goes on under the popup";

    rig.Popup()->ClickClose();
    EXPECT_FALSE(rig.PopupShowing());
    EXPECT_TRUE(rig.User().UnlockedVideo.empty());
    // Closing unlocked nothing and left the index at 1, so this step goes to 2 instead of asking
    // about 1 again.
    rig.Next(); // from the locked one on
    EXPECT_EQ(rig.screen->_currentVideoPlayingIndex, 2);
    rig.Frames(1);
    EXPECT_EQ(rig.PlayingSource(), "Pricklepuff_Cactus_Cha_Cha.mp4");
}

TEST(ZezIzaScreenSteps, AVideoTheUserUnlockedPlaysWithoutAsking)
{
    FeedRig rig({ .feed = Feed({ false, true, false }) });
    rig.User().UnlockedVideo = { 1 };
    rig.Open();
    rig.TapItem(2);
    rig.Prev();
    EXPECT_FALSE(rig.PopupShowing());
    rig.Frames(1);
    EXPECT_EQ(rig.PlayingSource(), "Rootstomp_Stomp_Dance.mp4");
}

TEST(ZezIzaScreenSteps, SkipPassesEveryRecordMarkedLockedEvenOnesTheUserUnlocked)
{
    struct Case {
        std::vector<bool> locked;
        std::vector<int> unlocked;
        int from;
        bool forward;
        int plays;
    };
    // In the first case next stops at 1 and asks; skip then passes 2, although the user unlocked
    // it, and 3, and plays 4. The second is the mirror image: it asks at 3 and passes 2 and 1 to
    // reach 0. In the third the popup stands at 1, and ten steps from there end at 11.
    const std::vector<Case> cases {
        { { false, true, true, true, false }, { 2 }, 0, true, 4 },
        { { false, true, true, true, false }, { 2 }, 4, false, 0 },
        // Eleven locked in a row: the record reached after ten steps plays whatever its mark.
        { { false, true, true, true, true, true, true, true, true, true, true, true, true }, {}, 0, true, 11 },
    };
    for (const auto& c : cases) {
        FeedRig rig({ .feed = Feed(c.locked) });
        rig.User().UnlockedVideo = c.unlocked;
        rig.Open();
        rig.TapItem(static_cast<size_t>(c.from));
        c.forward ? rig.Next() : rig.Prev();
        // The neighbour is looked up without wrapping, so a case must start where the next record
        // in its direction exists. Leaving the case early also keeps the skip below from being
        // called on a popup that may be null.
        if (c.locked[static_cast<size_t>(c.forward ? c.from + 1 : c.from - 1)] && !rig.PopupShowing()) {
            ADD_FAILURE() << "no popup";
            continue;
        }
        // Taken once the popup is up, so the starting video's play event and the press that raised
        // the popup are left out. One play event then means that the records passed over were
        // never started.
        const int64_t since = rig.rt.Events().Next();
        rig.Popup()->ClickSkip();
        EXPECT_FALSE(rig.PopupShowing());
        EXPECT_EQ(rig.screen->_currentVideoPlayingIndex, c.plays);
        rig.Frames(1);
        EXPECT_EQ(rig.Videos("play", since).size(), 1u);
        EXPECT_EQ(rig.Clicks(since), 1);
    }
}

TEST(ZezIzaScreenSteps, WatchInThePopupUnlocksAndPlaysAtOnceWithoutAnAd)
{
    FeedRig rig({ .feed = Feed({ false, true, false }) });
    rig.Open();
    rig.TapItem(0);
    rig.Next();
    ASSERT_TRUE(rig.PopupShowing());
    rig.Seconds(0.5); // popped in
    const int64_t since = rig.rt.Events().Next();
    rig.Tap(rig.Popup()->_btnWatchAds->GetObject());
    EXPECT_FALSE(rig.PopupShowing());
    EXPECT_EQ(rig.User().UnlockedVideo, std::vector<int> { 1 });
    EXPECT_EQ(rig.screen->_currentVideoPlayingIndex, 1);
    rig.Frames(1);
    EXPECT_EQ(rig.PlayingSource(), "Rootstomp_Stomp_Dance.mp4");
    // Other ad events may occur; only one that shows an ad breaks the rule.
    for (auto& e : rig.rt.Events().OfKind("ad", since))
        EXPECT_NE(e.value("action", std::string()), "show") << e.dump();

    rig.Tap(rig.screen->_subContentController->_btnBack->GetObject());
    EXPECT_FALSE(rig.PlayerShown());
    EXPECT_FALSE(rig.Item(1)->IsLock()) << "the list shows it unlocked";
}

TEST(ZezIzaScreenSteps, AGapInTheTableOrAnEmptyTableLogsTheNotFoundLine)
{
    {
        auto feed = Feed({ false, false, false });
        // Records are found by their Index and not by their position: from 0 the screen looks for
        // 1, and the record in second place now answers to 5.
        feed->DataList[1].Index = 5; // indices 0, 5, 2: nothing has 1
        FeedRig rig({ .feed = feed });
        rig.Open();
        rig.TapItem(0);
        rig.Frames(1);
        const int64_t since = wp::Log::Next();
        rig.Next();
        EXPECT_TRUE(wp::Log::Contains("===dev log next video not found!", since));
        EXPECT_EQ(rig.PlayingSource(), "Woodknocker_Drum_Solo.mp4") << "the player keeps its video";
        EXPECT_TRUE(rig.Player()->IsPlaying());
    }
    {
        FeedRig rig({ .feed = Feed({}) });
        rig.Open();
        const int64_t since = wp::Log::Next();
        // With no records there is no item to tap and so no way into the player; the four steps
        // are called on the screen directly.
        rig.screen->NextVideo();
        rig.screen->PrevVideo();
        rig.screen->PlayNextUnlockedVideo();
        rig.screen->PlayPrevUnlockedVideo();
        rig.Frames(1);
        EXPECT_TRUE(wp::Log::Contains("===dev log next video not found!", since));
        EXPECT_TRUE(wp::Log::Contains("===dev log prev video not found!", since));
        EXPECT_FALSE(rig.PlayerShown());
    }
}

// ---------------------------------------------------------------- leaving

TEST(ZezIzaScreenLeave, BackStopsTheVideoAndReturnsToTheListThenHome)
{
    FeedRig rig;
    rig.Open();
    rig.TapItem(0);
    rig.Frames(2);
    const int64_t since = rig.rt.Events().Next();
    rig.Tap(rig.screen->_subContentController->_btnBack->GetObject());
    EXPECT_FALSE(rig.PlayerShown());
    EXPECT_TRUE(rig.screen->_goMainContent->ActiveSelf());
    EXPECT_FALSE(rig.Player()->IsPlaying());
    EXPECT_TRUE(rig.screen->IsShowing());
    // Behind the list the player holds no pictures: neither decoded ahead nor the last one shown.
    EXPECT_EQ(rig.Player()->BufferedPictureBytes(), 0u);
    EXPECT_EQ(rig.Player()->Texture()->Frame(), nullptr);

    // This is the list's own back button, not the player's one used above, so leaving from a
    // playing video takes two presses.
    rig.Tap(rig.screen->_btnBack.Get()->GetObject());
    EXPECT_FALSE(rig.screen->IsShowing());
    EXPECT_TRUE(rig.ui->GetScreen<HomeScreen>()->IsShowing());
    EXPECT_GE(rig.Clicks(since), 1);
}

TEST(ZezIzaScreenLeave, HiddenFromElsewhereTheVideoStopsAndTheListComesBack)
{
    FeedRig rig;
    rig.Open();
    rig.TapItem(1);
    rig.Frames(2);
    ASSERT_TRUE(rig.Player()->IsPlaying());
    const int64_t since = rig.rt.Events().Next();
    rig.ui->CloseCurrentScreen(); // what a chat notification does
    // A second of frames gives a late restart time to show itself as a play event.
    rig.Seconds(1);
    EXPECT_FALSE(rig.Player()->IsPlaying());
    EXPECT_FALSE(rig.PlayerShown());
    EXPECT_TRUE(rig.Videos("play", since).empty());
    EXPECT_EQ(rig.Player()->BufferedPictureBytes(), 0u);
    EXPECT_EQ(rig.Player()->Texture()->Frame(), nullptr);
    rig.Open();
    EXPECT_TRUE(rig.screen->_goMainContent->ActiveSelf());
}

// ---------------------------------------------------------------- server-only videos

TEST(ZezIzaScreenDownload, AServerOnlyVideoSaysItIsNotHereYetAndPlaysWhenItArrives)
{
    const fs::path clip = fs::path(WP_BINARY_DIR) / "content" / "server" / "videos" / "Thistlehoot_Moonlight_Sway.mp4";
    std::ifstream in(clip, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops here when the built content lacks the clip, instead of failing later in a long wait
    // for a video that cannot play.
    ASSERT_FALSE(bytes.empty());
    // The server answers once the test lets it, so the clip arrives exactly when the test says.
    // The promise goes before the server, so a test that fails early does not keep it waiting.
    wp::test::LoopbackHttpServer server;
    std::promise<void> release;
    // Locals go in reverse order, so on an early exit the promise is destroyed before the server.
    // That makes the shared state ready and ends the handler's wait, which never asks for the
    // value and so does not throw. The bytes are captured by reference and are declared before the
    // server for the same reason.
    std::shared_future<void> released = release.get_future().share();
    server.Route("/Thistlehoot_Moonlight_Sway.mp4", [released, &bytes](const wp::test::LoopbackRequest&) {
        released.wait_for(std::chrono::minutes(3)); // the bound only ends a test that never releases
        return wp::test::LoopbackResponse { .body = bytes };
    });

    FeedRig rig({ .serverUrl = server.Url("/") });
    rig.Open();
    ZezIzaUIItem* item = rig.Item(5);
    EXPECT_TRUE(item->_goNotDownloaded->ActiveSelf());
    EXPECT_FALSE(rig.Item(0)->_goNotDownloaded->ActiveSelf()) << "shipped";

    rig.TapItem(5);
    EXPECT_TRUE(rig.PlayerShown());
    EXPECT_TRUE(rig.screen->_goWaitingDownload->ActiveSelf());
    EXPECT_EQ(rig.screen->WaitingFor(), "Thistlehoot_Moonlight_Sway.mp4");
    EXPECT_FALSE(rig.Player()->IsPlaying());
    rig.Seconds(1);
    EXPECT_TRUE(rig.screen->_goWaitingDownload->ActiveSelf()) << "still on its way";

    release.set_value();
    // Both conditions are needed: the file can be in the store before the screen has reacted and
    // stopped waiting for it.
    ASSERT_TRUE(rig.Settle([&] { return rig.store->IsFileExist("Thistlehoot_Moonlight_Sway.mp4")
                                     && rig.screen->WaitingFor().empty(); }));
    rig.Frames(2);
    EXPECT_FALSE(rig.screen->_goWaitingDownload->ActiveSelf());
    EXPECT_TRUE(rig.Player()->IsPlaying());
    EXPECT_EQ(rig.PlayingSource(), "Thistlehoot_Moonlight_Sway.mp4");
    EXPECT_FALSE(item->_goNotDownloaded->ActiveSelf());
    EXPECT_EQ(server.RequestCount("/Thistlehoot_Moonlight_Sway.mp4"), 1) << "the tap joins the background fetch";
}
