/*
 * Checks the sound board as a user meets it: the list with ad slots among its rows, the choice of
 * free and locked entries, the buttons, and the time text. The tests tap widgets, run frames, and
 * compare what the screen shows with what the player does and with the events and log lines that
 * came out. An interstitial's placement is recognised by its log line, so the log number is noted
 * before the tap. Ads need time to load and finish, which is why some tests run seconds ahead or
 * wait for a condition up to a limit.
 */
#include "tests/app/soundboard/SoundBoardRig.h"

#include "app/services/SettingsPopup.h"
#include "app/home/HomeScreen.h"
#include "app/soundboard/ScaleAnimationButton.h"
#include "app/ads/MRECCollapManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/RectTransformUtility.h"

#include <cmath>
#include <limits>

using namespace soundboardtest;

namespace {

// The list's entries in order, each built to be looked at: "row k" for entry views, "slot" for
// native slots.
std::vector<std::string> ListLayout(SoundBoardRig& rig)
{
    std::vector<std::string> out;
    wp::RecycledList* rows = rig.screen->_rows.Get();
    // `rows` is part of the loop condition, so a list that is not there gives an empty layout.
    for (size_t i = 0; rows && i < rows->Count(); ++i) {
        // Entries are made on demand, so each is realized before it is looked at. One that is
        // neither a row nor named like a slot is left out, and the result can be shorter than the
        // list.
        wp::Object* o = rows->Realize(i);
        if (auto* item = o->GetComponent<MusicPlayerItem>())
            out.push_back("row " + std::to_string(item->Content()->Id));
        else if (o->Name().rfind("_nativeAdsLoadOnce", 0) == 0)
            out.push_back("slot");
    }
    return out;
}

// Counts from the start of the run and not from a noted event number, so the pair asked for must
// not have occurred earlier in the test.
int AnalyticsCount(SoundBoardRig& rig, const std::string& name, const std::string& character)
{
    int n = 0;
    // The name is compared first, so parameters are read only for events with the wanted name; one
    // without `character` counts as having an empty one. Each match adds 1.
    for (auto& e : rig.rt.Events().OfKind("analytics"))
        n += e["name"] == name && e["params"].value("character", std::string()) == character;
    return n;
}

} // namespace

TEST(MusicPlayerScreenList, OneRowPerEntryWithANativeSlotAfterEveryThird)
{
    struct Case {
        int entries;
        std::vector<std::string> layout;
    };
    // A slot follows each full group of three, even with no row after it: 7 entries give 7 / 3 = 2
    // slots, 3 give one at the very end, and 2 give none.
    const std::vector<Case> cases {
        { 7, { "row 0", "row 1", "row 2", "slot", "row 3", "row 4", "row 5", "slot", "row 6" } },
        { 3, { "row 0", "row 1", "row 2", "slot" } },
        { 2, { "row 0", "row 1" } },
    };
    for (const auto& c : cases) {
        SoundBoardRig rig({ .playlist = Playlist(std::vector<bool>(static_cast<size_t>(c.entries), true)) });
        rig.OpenBoard();
        EXPECT_EQ(ListLayout(rig), c.layout) << c.entries << " entries";
        // Entry 0 has the same song in each case, so the total does not depend on the number of
        // entries. Nothing has played yet, so the elapsed time is zero.
        EXPECT_EQ(rig.Total(), "00:08");
        EXPECT_EQ(rig.Elapsed(), "00:00");
    }
}

TEST(MusicPlayerScreenList, RowsShowIconNameAndTheAdBadgeOnLockedEntriesOnly)
{
    SoundBoardRig rig;
    // The board has not been opened, so the list holds just the ten rows and no slots yet.
    ASSERT_EQ(rig.screen->_rows->Count(), 10u);
    EXPECT_EQ(rig.Row(0)->GetObject()->Name(), "_itemTemplate (0)");
    EXPECT_EQ(rig.Row(0)->_nameText->GetText(), "Knock Knock Beat");
    EXPECT_EQ(rig.Row(0)->_iconImage->Sprite(), "sb_knock_knock_beat.png");
    for (int id = 0; id < 10; ++id) {
        // These are the same entries that stepping through the built content's table has to pass
        // over.
        const bool locked = id == 3 || id == 4 || id == 6 || id == 8;
        EXPECT_EQ(rig.Row(id)->_adGo->ActiveSelf(), locked) << id;
    }
}

TEST(MusicPlayerScreenList, NativeSlotsShowWithTheBoardAndHideWithItAndTheSettings)
{
    SoundBoardRig rig;
    // Lays the list out afresh at each call, because slots come and go between the checks.
    auto shown = [&] {
        int n = 0;
        for (const std::string& entry : ListLayout(rig))
            n += entry == "slot";
        return n;
    };
    EXPECT_EQ(shown(), 0);
    rig.OpenBoard();
    // Ten rows make 10 / 3 = 3 slots, after rows 2, 5 and 8.
    EXPECT_EQ(shown(), 3);
    rig.Tap(rig.screen->_settingButton->GetObject());
    EXPECT_EQ(shown(), 0) << "the settings popup sits where the slots are";
    auto* settings = rig.ui->GetPopup<SettingsPopup>();
    ASSERT_TRUE(settings && settings->IsShowing());
    settings->OnClickClose();
    rig.Frames(1);
    EXPECT_EQ(shown(), 3);
    // Called directly and with no frame afterwards, so the slots must be gone by the time it
    // returns.
    rig.screen->OnHide();
    EXPECT_EQ(shown(), 0);
}

TEST(MusicPlayerScreenChoice, AFreeEntryGoesThroughItsInterstitialPlaysAndTakesTheHighlight)
{
    SoundBoardRig rig;
    rig.OpenBoard();
    EXPECT_TRUE(rig.Highlighted(0));
    // Red is 1 both in this yellow and in the white of an unselected row, so only green and blue
    // tell them apart, and those are the ones compared.
    const wp::Color yellow { 255 / 255.f, 235 / 255.f, 4 / 255.f, 1 };
    EXPECT_NEAR(rig.Row(0)->_bgImage->GetColor().g, yellow.g, 1e-6);
    EXPECT_NEAR(rig.Row(0)->_bgImage->GetColor().b, yellow.b, 1e-6);
    EXPECT_EQ(rig.Row(1)->_bgImage->GetColor(), (wp::Color { 1, 1, 1, 1 }));

    const int64_t events = rig.rt.Events().Next();
    const int64_t logs = wp::Log::Next();
    rig.Tap(rig.Row(1)->_bgImage->GetObject());
    EXPECT_TRUE(wp::Log::Contains("===Show Full Ads: select_sound", logs));
    EXPECT_TRUE(rig.Highlighted(1));
    EXPECT_FALSE(rig.Highlighted(0));
    EXPECT_TRUE(rig.PlayButtonOf()->IsPlaying());
    EXPECT_TRUE(rig.Source()->IsPlaying());
    EXPECT_EQ(rig.Total(), "00:09");
    auto plays = rig.BoardSounds("play", events);
    ASSERT_EQ(plays.size(), 1u);
    // The sound's id is the clip's file name without its ending, while the analytics event below
    // carries the displayed name with a space.
    EXPECT_EQ(plays[0]["id"], "Stomp_Stomp");
    EXPECT_EQ(rig.Clicks(events), 1);
    EXPECT_EQ(rig.Haptics(events), 1);
    EXPECT_EQ(AnalyticsCount(rig, "music_selected", "Stomp Stomp"), 1);
    EXPECT_EQ(rig.player->_currentSong(), 1);
}

TEST(MusicPlayerScreenChoice, ALockedEntryAsksForARewardedAdAndUnlocksForGoodOnlyWithTheReward)
{
    // `fill` decides through a knob whether a rewarded ad can be had, `unlocked` whether the entry
    // is expected to open. Without an ad there is no reward, and the entry must stay locked.
    struct Case {
        bool fill;
        bool unlocked;
    };
    for (const Case c : { Case { true, true }, Case { false, false } }) {
        SoundBoardRig rig({ .knobs = { { "ads.rewarded.fill", c.fill } } });
        rig.OpenBoard();
        rig.Seconds(2); // rewarded ads load in a second
        const int64_t events = rig.rt.Events().Next();
        const int64_t logs = wp::Log::Next();
        rig.Tap(rig.Row(3)->_bgImage->GetObject());
        EXPECT_FALSE(wp::Log::Contains("===Show Full Ads: select_sound", logs)) << "a rewarded ad only";
        if (c.fill) {
            // The entry starts to play once the reward is given, which may take up to 15 seconds;
            // the ad's view is closed after that.
            ASSERT_TRUE(rig.RunUntil([&] { return !rig.BoardSounds("play", events).empty(); }, 15));
            rig.CloseFullScreenAd(LocalAdService::RewardedViewName);
        } else {
            // With no ad there is no event to wait for, so time simply runs on, giving a wrong
            // unlock or play the chance to show.
            rig.Seconds(8);
        }
        EXPECT_EQ(rig.Row(3)->_isUnlocked(), c.unlocked);
        EXPECT_EQ(rig.Row(3)->_adGo->ActiveSelf(), !c.unlocked);
        EXPECT_EQ(rig.Highlighted(3), c.unlocked);
        EXPECT_EQ(rig.BoardSounds("play", events).size(), c.unlocked ? 1u : 0u);
        // Without the reward the choice leaves no trace: the player is still on entry 0, where it
        // began.
        EXPECT_EQ(rig.player->_currentSong(), c.unlocked ? 3 : 0);
    }
}

TEST(MusicPlayerScreenChoice, AnUnlockIsStoredAtOnceAndSurvivesARestart)
{
    wp::test::TempDir data("wp-board");
    {
        SoundBoardRig rig({ .dataDir = data.path });
        rig.OpenBoard();
        rig.Seconds(2);
        rig.Tap(rig.Row(4)->_bgImage->GetObject());
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Row(4)->_isUnlocked(); }, 15));
        // Gone without an orderly quit: the unlock must already be on disk.
        rig.rt.Prefs().Open(data.path / "other.json");
    }
    // The first rig's prefs were pointed at another file before it went away, so a save made on
    // its way out would not land in the file read here.
    SoundBoardRig again({ .dataDir = data.path });
    EXPECT_TRUE(again.Row(4)->_isUnlocked());
    EXPECT_FALSE(again.Row(4)->_adGo->ActiveSelf());
    // Only entry 4 was unlocked, and the stored record must not open its locked neighbour.
    EXPECT_TRUE(again.Row(3)->_adGo->ActiveSelf());
}

TEST(MusicPlayerScreenButtons, NextAndPreviousUseTheirCrossedPlacements)
{
    SoundBoardRig rig;
    rig.OpenBoard();
    // The next button asks for `prev_click` and the previous button for `next_click`. Checking
    // that the other name is absent pins this crossing down, so uncrossing the placements fails
    // the test.
    int64_t logs = wp::Log::Next();
    rig.Tap(rig.screen->_nextButton->GetObject());
    EXPECT_TRUE(wp::Log::Contains("===Show Full Ads: prev_click", logs));
    EXPECT_FALSE(wp::Log::Contains("===Show Full Ads: next_click", logs));
    EXPECT_EQ(rig.player->_currentSong(), 1);

    // Taken anew, because the `prev_click` line from the first tap would otherwise break the
    // absence check below.
    logs = wp::Log::Next();
    rig.Tap(rig.screen->_previousButton->GetObject());
    EXPECT_TRUE(wp::Log::Contains("===Show Full Ads: next_click", logs));
    EXPECT_FALSE(wp::Log::Contains("===Show Full Ads: prev_click", logs));
    EXPECT_EQ(rig.player->_currentSong(), 0);
    EXPECT_TRUE(rig.Source()->IsPlaying()) << "the stepped-to entry plays";
    EXPECT_FALSE(rig.PlayButtonOf()->IsPlaying()) << "under a button that still shows paused";
}

TEST(MusicPlayerScreenButtons, PlayPauseTogglesThePlayerWithAClick)
{
    SoundBoardRig rig;
    rig.OpenBoard();
    wp::Object* play = rig.PlayButtonOf()->GetObject();
    int64_t events = rig.rt.Events().Next();
    rig.Tap(play);
    EXPECT_TRUE(rig.PlayButtonOf()->IsPlaying());
    // While the player plays, `_playButton` is the active object and `_pauseButton` the hidden
    // one; keep this in mind when changing either.
    EXPECT_TRUE(rig.PlayButtonOf()->_playButton->ActiveSelf());
    EXPECT_FALSE(rig.PlayButtonOf()->_pauseButton->ActiveSelf());
    EXPECT_TRUE(rig.Source()->IsPlaying());
    EXPECT_EQ(rig.Clicks(events), 1);
    // A fresh start for the second tap, so that only the pause it causes is counted.
    events = rig.rt.Events().Next();
    rig.Tap(play);
    EXPECT_FALSE(rig.PlayButtonOf()->IsPlaying());
    EXPECT_FALSE(rig.Source()->IsPlaying());
    EXPECT_EQ(rig.BoardSounds("pause", events).size(), 1u);
}

TEST(MusicPlayerScreenButtons, WhileTheCollapsibleMrecIsOpenThePlayerRisesAboveItAndStillPlays)
{
    SoundBoardRig rig;
    // The MREC has to be loaded before the board opens, since opening the board is expected to
    // bring it up.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.adsManager->IsMrecLoaded(); }, 5));
    wp::Object* player = rig.Find("Player");
    ASSERT_NE(player, nullptr);
    // At rest is without any MREC (the home screen's, at its custom place, would lift it too).
    rig.adsManager->HideMRECs();
    // Gives the player time to settle before its resting place is measured.
    rig.Seconds(0.5);
    const wp::Rect atRest = wp::RectTransformUtility::CanvasRect(*player);
    // Showing the board opens the collapsible MREC.
    rig.OpenBoard();
    rig.Seconds(0.5);
    auto* collap = &MRECCollapManager::Get();
    ASSERT_TRUE(collap->IsOpen());
    const wp::Rect lifted = wp::RectTransformUtility::CanvasRect(*player);
    // In these rects y grows downwards, so y + h is the bottom edge: the lifted player must end at
    // or above the top of the covered area.
    EXPECT_LE(lifted.y + lifted.h, MRECCollapManager::CoveredTop());
    // The list ends above the risen player: no row is cut by it, none lies under the MREC's
    // close button (on a row's "AD" badge).
    rig.Seconds(0.3);
    const wp::Rect list = wp::RectTransformUtility::CanvasRect(*rig.Find("_scollRect"));
    EXPECT_LE(list.y + list.h, wp::RectTransformUtility::CanvasRect(*player).y);
    EXPECT_LE(list.y + list.h, wp::RectTransformUtility::CanvasRect(*collap->CloseButton()->GetObject()).y);
    rig.Tap(rig.PlayButtonOf()->GetObject());
    EXPECT_TRUE(rig.PlayButtonOf()->IsPlaying()) << "the play button is reached through the touch routing";
    // A whole life time is run on top of the time already spent above, so the MREC must have
    // closed by itself.
    rig.Seconds(MRECCollapManager::LifeTime());
    EXPECT_FALSE(collap->IsOpen());
    // Compared exactly: the player has to return to its old place, with no remainder of the lift.
    EXPECT_EQ(wp::RectTransformUtility::CanvasRect(*player).y, atRest.y);
}

TEST(MusicPlayerScreenButtons, BackPausesGoesHomeAndGivesTheMusicBack)
{
    SoundBoardRig rig;
    rig.OpenBoard();
    EXPECT_EQ(rig.Sounds("id", "BGM_knocker", rig.rt.Events().Next(), "play").size(), 0u);
    rig.Tap(rig.PlayButtonOf()->GetObject());
    ASSERT_TRUE(rig.Source()->IsPlaying());
    // Noted while the board is up and playing, so the single music start counted below is the one
    // that leaving causes.
    const int64_t events = rig.rt.Events().Next();
    const int64_t logs = wp::Log::Next();
    rig.Tap(rig.screen->_backButton->GetObject());
    EXPECT_TRUE(wp::Log::Contains("===Show Full Ads: back_click", logs));
    EXPECT_FALSE(rig.screen->IsShowing());
    EXPECT_TRUE(rig.ui->GetScreen<HomeScreen>()->IsShowing());
    EXPECT_FALSE(rig.Source()->IsPlaying());
    EXPECT_FALSE(rig.PlayButtonOf()->IsPlaying()) << "coming back, the button offers play";
    EXPECT_EQ(rig.Sounds("id", "BGM_knocker", events, "play").size(), 1u);
}

TEST(MusicPlayerScreenButtons, HidingABoardThatIsNotUpLeavesTheMusicAlone)
{
    SoundBoardRig rig;
    // The board was never opened here, so it has no music to give back, and closing the current
    // screen must not start any.
    const int64_t events = rig.rt.Events().Next();
    rig.ui->CloseCurrentScreen();
    rig.Frames(1);
    EXPECT_TRUE(rig.Sounds("id", "BGM_knocker", events, "play").empty());
}

TEST(MusicPlayerScreenButtons, PressesPunchTheButtonAndItComesBackToItsSize)
{
    SoundBoardRig rig;
    rig.OpenBoard();
    wp::Object* next = rig.screen->_nextButton->GetObject();
    ASSERT_NE(next->GetComponent<MusicPlayerSpace::ScaleAnimationButton>(), nullptr);
    auto* press = next->GetComponent<MusicPlayerSpace::ScaleAnimationButton>();
    press->PlayAnimation();
    rig.Frames(2);
    EXPECT_NE(next->GetTransform().localScale.x, 1.f);
    press->PlayAnimation(); // again, mid-punch
    rig.Frames(1);
    // If the second press took the scale it found mid-punch for the button's normal size, the
    // button would settle there and not at 1.
    rig.Seconds(0.2);
    EXPECT_FLOAT_EQ(next->GetTransform().localScale.x, 1.f);
    EXPECT_FLOAT_EQ(next->GetTransform().localScale.y, 1.f);
}

TEST(MusicPlayerScreenTime, MinutesAndSecondsAreWholeAndNeverNegative)
{
    // Fractions are cut and not rounded: 59.99 stays at 00:59, and 125.9 is 2 * 60 + 5.9, so
    // 02:05. Minutes do not roll over into hours, so 6000 / 60 shows as 100. Negative times and
    // NaN show as zero.
    const std::vector<std::pair<double, std::string>> cases { { 0, "00:00" }, { 4.6, "00:04" }, { 59.99, "00:59" },
        { 65, "01:05" }, { 125.9, "02:05" }, { 6000, "100:00" }, { -3, "00:00" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00" } };
    for (auto& [t, text] : cases)
        EXPECT_EQ(MusicPlayerScreen::GetTime(t), text) << t;
}
