/*
 * Drives an AdsManager through simulated time and checks when it shows an ad, when it runs the
 * caller's callback and what it reports. Each test builds its own AdsRig, waits where needed until
 * the local ad service has an ad loaded, makes a request, and then steps frames or seconds until
 * the close, reward or failure arrives. Three pieces of state decide most outcomes: the stored
 * first-use marker that SetDone writes, the interval gate read through DoneAdsInterval, and the
 * callback that waits for an ad to end. Log checks take a position before the action, so older
 * messages do not count.
 */
#include "AdsManagerTestRig.h"

#include "tests/support/AdsManagerPeer.h"

#include "app/ads/AppOpenAdManager.h"

using namespace adstest;

namespace {

// ---------------------------------------------------------------- first use

TEST(AdsManagerFirstUse, NoInterstitialBeforeDoneAds)
{
    // An interstitial is loaded before the request, so the missing first-use marker is what keeps
    // it off the screen, not a missing ad.
    AdsRig rig;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.InterstitialReady(); }));
    int64_t logs = wp::Log::Next();
    int done = 0;
    rig.manager->ShowAdUnit([&] { ++done; }, "select_call");
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(wp::Log::Contains("===Show Full Ads: select_call", logs));
    EXPECT_TRUE(wp::Log::Contains("check_noads_False", logs));
    EXPECT_EQ(rig.manager->ForceAdsPosition(), "select_call");
    // One more second shows that no ad comes up late and that the callback, already run inside
    // ShowAdUnit, does not run a second time.
    rig.Run(1);
    EXPECT_TRUE(rig.AdEvents("interstitial", "show").empty());
    EXPECT_TRUE(rig.AttributionNames().empty());
    EXPECT_EQ(done, 1);
}

TEST(AdsManagerFirstUse, SetDoneWritesTheMarkerOnceAndSavesIt)
{
    AdsRig rig;
    EXPECT_FALSE(rig.manager->IsDone());
    rig.manager->SetDone();
    EXPECT_TRUE(rig.manager->IsDone());
    EXPECT_EQ(rig.rt.Prefs().GetInt("done_ads", 0), 1);
    // Saved to disk at once: a second reader of the file sees it.
    wp::Preferences reread;
    reread.Open(rig.folder.path / "prefs.json");
    EXPECT_TRUE(reread.HasKey("done_ads"));
    // An existing marker is left as it is, whatever its value.
    rig.rt.Prefs().SetInt("done_ads", 7);
    // The 7 differs from the 1 that SetDone writes for a missing marker, so a second write would
    // show in the next check.
    rig.manager->SetDone();
    EXPECT_EQ(rig.rt.Prefs().GetInt("done_ads", 0), 7);
}

TEST(AdsManagerFirstUse, StoredRateMarkerCountsAsDoneAtStart)
{
    RigOptions options;
    // The preference has to be stored before the manager starts, since this marker is looked at
    // during the start; SetDone is not called here at all.
    options.beforeStart = [](wp::Runtime& rt, wp::Knobs&) { rt.Prefs().SetString("Rate", "yes"); };
    AdsRig rig(options);
    EXPECT_TRUE(rig.manager->IsDone());
}

TEST(AdsManagerFirstUse, NoAdsPreferenceIsOnlyReported)
{
    RigOptions options;
    options.beforeStart = [](wp::Runtime& rt, wp::Knobs&) { rt.Prefs().SetInt("Noads", 1); };
    AdsRig rig(options);
    int64_t logs = wp::Log::Next();
    int done = 0;
    // Without SetDone the request goes on at the first-use gate, so the callback runs at once. The
    // preference shows in the logged True, where the first test gets False.
    rig.manager->ShowAdUnit([&] { ++done; }, "select_chat");
    EXPECT_TRUE(wp::Log::Contains("check_noads_True", logs));
    EXPECT_EQ(done, 1);
}

// ---------------------------------------------------------------- interstitial pacing

TEST(AdsManagerInterstitial, FirstShowsThenSecondWithinIntervalMissesTime)
{
    AdsRig rig;
    rig.manager->SetDone();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.InterstitialReady(); }));

    int64_t logs = wp::Log::Next();
    int hasAd = 0, done = 0;
    // hasAd runs inside the call, as soon as an ad is going to be shown, while the first argument
    // is kept until that ad ends. A caller can therefore tell the two situations apart before any
    // frame passes.
    rig.manager->ShowAdUnit([&] { ++done; }, "select_call", { .hasAd = [&] { ++hasAd; } });
    EXPECT_TRUE(wp::Log::Contains("ad ready, show ad", logs));
    EXPECT_EQ(hasAd, 1);
    EXPECT_EQ(done, 0) << "the navigation waits for the ad to close";
    // The gate shuts when the ad is shown, but its 25 seconds are counted from the close, so a
    // long look at the ad does not use up the wait.
    EXPECT_FALSE(rig.manager->DoneAdsInterval());
    EXPECT_TRUE(rig.manager->IsAdsShowing());
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds);
    ASSERT_EQ(rig.AdEvents("interstitial", "show").size(), 1u);
    EXPECT_EQ(rig.AdEvents("interstitial", "show")[0]["placement"], "select_call");

    // The displayed event arrives in a later frame than the request. The first name goes with the
    // request, the second with an ad being ready and the third with that event; a request that
    // finds no ad reports just the first.
    rig.Frames(2);
    EXPECT_EQ((std::vector<std::string> { "af_inters_logicgame", "af_inters_successfullyloaded", "af_inters_displayed" }),
        rig.AttributionNames());
    // The ad lies over the app: nothing behind it takes a touch.
    wp::Object* view = rig.FindRoot(LocalAdService::InterstitialViewName);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(wp::UiSystem::Install(rig.rt).Input().Raycast({ 540, 960 })->Name(), "Background");

    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::InterstitialViewName));
    ASSERT_TRUE(rig.RunUntil([&] { return done > 0; }, 1));
    double closedAt = rig.Now();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    auto closed = rig.AnalyticsPlacements("inter_ad");
    EXPECT_NE(std::find(closed.begin(), closed.end(), "InterstitialAdClosedEvent"), closed.end());
    EXPECT_NE(std::find(closed.begin(), closed.end(), "InterstitialAdClosedEvent_select_call"), closed.end());

    // Reloaded 0.5 s after the close; within the interval the next request goes on at once.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.InterstitialReady(); }, 5));
    logs = wp::Log::Next();
    int second = 0;
    // An ad is ready again at this point, so the shut gate alone turns the request away. The
    // callback still runs at once, because navigation must never hang on an ad that is not shown.
    rig.manager->ShowAdUnit([&] { ++second; }, "select_chat");
    EXPECT_TRUE(wp::Log::Contains("miss time", logs));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(rig.AdEvents("interstitial", "show").size(), 1u);

    // The gate opens ads_interval (25) seconds of real time after the close.
    rig.Run(closedAt + 24.9 - rig.Now());
    EXPECT_FALSE(rig.manager->DoneAdsInterval());
    rig.Run(0.2);
    EXPECT_TRUE(rig.manager->DoneAdsInterval());
    int third = 0;
    rig.manager->ShowAdUnit([&] { ++third; }, "select_AR");
    EXPECT_EQ(rig.AdEvents("interstitial", "show").size(), 2u);
    EXPECT_EQ(third, 0);
    EXPECT_EQ(done, 1) << "the first callback ran exactly once";
}

TEST(AdsManagerInterstitial, IntervalComesFromRemoteConfigurationAndIgnoresTimeScale)
{
    AdsRig rig;
    rig.manager->SetDone();
    // Set after the rig is built and before the ad is shown, so the test also requires that the
    // interval is not fixed at the manager's start.
    rig.remote->ads_interval = 40;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.InterstitialReady(); }));
    int done = 0;
    rig.manager->ShowAdUnit([&] { ++done; }, "select_call");
    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::InterstitialViewName));
    ASSERT_TRUE(rig.RunUntil([&] { return done > 0; }, 1));
    double closedAt = rig.Now();
    // At a quarter of the speed, 40.2 real seconds are only about 10 scaled ones. A wait counted
    // in scaled time would still be shut at the last check and would need about 160 real seconds.
    rig.rt.SetTimeScale(0.25f);
    rig.Run(closedAt + 39.8 - rig.Now());
    EXPECT_FALSE(rig.manager->DoneAdsInterval());
    rig.Run(0.4);
    EXPECT_TRUE(rig.manager->DoneAdsInterval());
}

TEST(AdsManagerInterstitial, IgnoringTheIntervalShowsAtOnce)
{
    AdsRig rig;
    rig.manager->SetDone();
    // Shuts the gate and starts a wait without any ad, which saves the test from showing and
    // closing a first one.
    rig.manager->SetAdsInterval();
    EXPECT_FALSE(rig.manager->DoneAdsInterval());
    ASSERT_TRUE(rig.RunUntil([&] { return rig.InterstitialReady(); }));
    int done = 0;
    // ignoreAdsInterval passes the shut gate but changes nothing about the callback, which still
    // waits for the close.
    rig.manager->ShowAdUnit([&] { ++done; }, "close_intro", { .canShowNative = false, .ignoreAdsInterval = true });
    EXPECT_EQ(rig.AdEvents("interstitial", "show").size(), 1u);
    EXPECT_EQ(done, 0);
}

TEST(AdsManagerInterstitial, DisplayFailureRunsTheCallbackAndStartsTheWait)
{
    RigOptions options;
    // A rate of 1 makes the display fail for certain, so the result does not hang on chance.
    options.inventory.formats["interstitial"].displayFailureRate = 1;
    AdsRig rig(options);
    rig.manager->SetDone();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.InterstitialReady(); }));
    int64_t logs = wp::Log::Next();
    int done = 0;
    rig.manager->ShowAdUnit([&] { ++done; }, "select_char");
    // The failure is reported in a later frame, not inside the call. The callback has to run from
    // that report, since no close will follow to run it.
    EXPECT_EQ(done, 0);
    rig.Frames(2);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(wp::Log::Contains("Interstitial failed to display with error code: The house ad failed to display", logs));
    EXPECT_EQ(rig.AnalyticsPlacements("inter_ad").back(), "InterstitialAdShowFailedEvent");
    EXPECT_EQ(rig.FindRoot(LocalAdService::InterstitialViewName), nullptr);
    EXPECT_FALSE(rig.manager->DoneAdsInterval());
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds) << "no ad came up, so the user did not leave";
    // Reloaded after 0.5 s, and the gate opens 25 s after the failure.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.AdEvents("interstitial", "load").size() == 2; }, 1));
    // The reload was seen about 0.5 s after the failure, so this check falls at about 24.5 s and
    // the next one at about 25.7 s, on either side of the 25 s wait.
    rig.Run(24);
    EXPECT_FALSE(rig.manager->DoneAdsInterval());
    rig.Run(1.2);
    EXPECT_TRUE(rig.manager->DoneAdsInterval());
    EXPECT_EQ(done, 1);
}

TEST(AdsManagerInterstitial, NoMediationAdHandsOverToTheDirectNetwork)
{
    RigOptions options;
    options.beforeStart = [](wp::Runtime&, wp::Knobs& k) {
        // Both fills are off, so neither the mediation nor the direct network has an ad. The
        // request then has nothing to wait for and must run its callback inside the call.
        k.Set("ads.interstitial.fill", false);
        k.Set("ads.direct_interstitial.fill", false);
    };
    AdsRig rig(options);
    rig.manager->SetDone();
    rig.Run(2);
    int64_t logs = wp::Log::Next();
    int done = 0;
    rig.manager->ShowAdUnit([&] { ++done; }, "select_sound");
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(wp::Log::Contains("Interstitial ad is not ready yet.", logs));
    EXPECT_EQ(rig.AttributionNames(), (std::vector<std::string> { "af_inters_logicgame" }));
    EXPECT_TRUE(rig.manager->DoneAdsInterval()) << "the mediation gate is only closed by a mediation ad";
}

TEST(AdsManagerInterstitial, ClosingOpensTheNativeViewOnlyWhenAsked)
{
    // The stand-in native view shows nothing; what matters here is that the flag of the latest
    // request that passed the first-use gate is the one used.
    AdsRig rig;
    rig.manager->ShowAdUnit([] { }, "close_intro", { .canShowNative = false });
    EXPECT_FALSE(rig.manager->CanShowNative()) << "stored only after the first-use gate";
    rig.manager->SetDone();
    // canShowNative counts as true when left out. The flag is stored even though no frame has run
    // and no interstitial can be ready yet.
    rig.manager->ShowAdUnit([] { }, "close_intro");
    EXPECT_TRUE(rig.manager->CanShowNative());
}

TEST(AdsManagerInterstitial, CallbackThatStartsTheNextAdKeepsItsOwnCallback)
{
    AdsRig rig;
    rig.manager->SetDone();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.InterstitialReady() && rig.RewardedReady(); }));
    int rewarded = 0;
    // Closing an interstitial also runs a reward callback left over from an earlier rewarded ad.
    // Here the reward callback is registered in the middle of that close, by the navigation
    // callback itself, so the close must not mistake it for a left-over one.
    rig.manager->ShowAdUnit([&] { rig.manager->ShowRewardVideo([&] { ++rewarded; }); }, "select_call");
    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::InterstitialViewName));
    rig.Frames(3);
    EXPECT_EQ(rewarded, 0) << "a reward not yet earned must not be granted by the close";
    EXPECT_TRUE(rig.service->IsShowingFullScreenAd());
}

// ---------------------------------------------------------------- rewarded

TEST(AdsManagerRewarded, RewardRunsTheCallbackAfterTwoTenthsOfRealTime)
{
    AdsRig rig;
    // SetDone is not called: the first-use gate holds back interstitials, not rewarded ads.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.RewardedReady(); }));
    int done = 0;
    double doneAt = 0;
    rig.manager->ShowRewardVideo([&] {
        ++done;
        doneAt = rig.Now();
    });
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds);
    EXPECT_TRUE(rig.manager->IsAdsShowing());
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.AdEvents("rewarded", "reward").empty(); }, 10));
    double rewardAt = rig.Now();
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(rig.RunUntil([&] { return done > 0; }, 1));
    EXPECT_GE(doneAt - rewardAt, 0.2 - 1e-6);
    // Time moves in whole frames, so both the reward and the callback may be noticed a little
    // late. With a frame of 0.02 s, the accepted delay would run from 0.2 s to 0.24 s.
    EXPECT_LT(doneAt - rewardAt, 0.2 + 2 * rig.frame);
    // The reward itself shuts the gate, while the ad is still on screen.
    EXPECT_FALSE(rig.manager->DoneAdsInterval());

    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::RewardedViewName));
    rig.Frames(2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    EXPECT_EQ((std::vector<std::string> { "af_rewarded_logicgame", "af_rewarded_successfullyloaded", "af_rewarded_displayed" }),
        rig.AttributionNames());
    // The next rewarded ad loads while this one is on screen (0.5 s after it was displayed).
    auto placements = rig.AnalyticsPlacements("reward_ad");
    // The second load success stands before the reward because the reload starts 0.5 s after the
    // display and the reward comes only after 5 s. The name ending in an underscore is the one
    // that carries the position, which this request left out.
    std::vector<std::string> expected { "RewardedVideoAdLoadSuccessEvent", "RewardedVideoAdDisplayedEvent",
        "RewardedVideoAdLoadSuccessEvent", "RewardedVideoAdRewardedEvent", "RewardedVideoAdRewardedEvent_",
        "RewardedVideoAdDismissedEvent" };
    EXPECT_EQ(placements, expected);
}

TEST(AdsManagerRewarded, ClosedBeforeTheRewardRunsNothingUntilTheNextInterstitialCloses)
{
    AdsRig rig;
    rig.manager->SetDone();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.RewardedReady() && rig.InterstitialReady(); }));
    std::vector<std::string> order;
    rig.manager->ShowRewardVideo([&] { order.push_back("reward"); });
    // The close button comes after 3 s, the reward after 5 s: the user leaves early.
    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::RewardedViewName));
    // Long enough for a late reward to show up, and longer than the 25 s wait that the close
    // starts; with a shorter run the interstitial below would be held back by the gate.
    rig.Run(30);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(rig.AdEvents("rewarded", "reward").empty());
    ASSERT_TRUE(rig.manager->IsWaitingForReward());

    rig.manager->ShowAdUnit([&] { order.push_back("navigation"); }, "select_call");
    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::InterstitialViewName));
    rig.Frames(2);
    // The interstitial's own callback runs first, then the reward left waiting, which is used up
    // by it.
    EXPECT_EQ(order, (std::vector<std::string> { "navigation", "reward" }));
    EXPECT_FALSE(rig.manager->IsWaitingForReward());
}

TEST(AdsManagerRewarded, UserWhoDoesNotWatchToTheEndEarnsNothing)
{
    RigOptions options;
    options.beforeStart = [](wp::Runtime&, wp::Knobs& k) { k.Set("ads.rewarded.earn", false); };
    AdsRig rig(options);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.RewardedReady(); }));
    int done = 0;
    rig.manager->ShowRewardVideo([&] { ++done; });
    // 8 s is past the 5 s at which a reward would come, so its absence is due to the knob and not
    // to leaving early as in the test before.
    rig.Run(8);
    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::RewardedViewName));
    rig.Run(1);
    EXPECT_EQ(done, 0);
}

TEST(AdsManagerRewarded, RewardedAdStartsTwoIntervalWaits)
{
    // Reward at 5 s and close at 8 s each start a wait; the later one decides when the gate
    // opens, but the earlier one opens it in between (waits are never cancelled).
    AdsRig rig;
    rig.manager->SetDone();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.RewardedReady(); }));
    rig.manager->ShowRewardVideo([] { });
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.AdEvents("rewarded", "reward").empty(); }, 10));
    double rewardAt = rig.Now();
    rig.Run(3);
    rig.service->CloseFullScreenAd();
    rig.Frames(2);
    double closedAt = rig.Now();
    rig.Run(rewardAt + 25.1 - rig.Now());
    EXPECT_TRUE(rig.manager->DoneAdsInterval()) << "the reward's wait ended";
    // Shuts the gate again so that the next opening can be seen. Counted from the display, the
    // reward's wait ends at 30 s, this call comes at about 30.1 s and the close's wait ends at
    // about 33 s. The wait started here would last until about 55 s, so it cannot be what opens
    // the gate.
    rig.manager->SetAdsInterval();
    rig.Run(closedAt + 25.1 - rig.Now());
    EXPECT_TRUE(rig.manager->DoneAdsInterval()) << "the close's wait ended and opened the gate again";
}

// One case of a rewarded request without an ad: the value for the internet knob, the notes
// expected in the order they appear, and the last analytics placement. toasts must not be empty,
// since the test reads its front.
struct NotReadyCase {
    const char* name;
    int internet;
    std::vector<std::string> toasts;
    std::string event;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const NotReadyCase& c, std::ostream* os) { *os << c.name; }

class AdsManagerRewardedNotReady : public ::testing::TestWithParam<NotReadyCase> { };

TEST_P(AdsManagerRewardedNotReady, ToastsAndNoCallback)
{
    const auto& c = GetParam();
    RigOptions options;
    options.beforeStart = [&](wp::Runtime&, wp::Knobs& k) {
        k.Set("internet", c.internet);
        k.Set("ads.rewarded.fill", false);
    };
    AdsRig rig(options);
    rig.Run(2);
    int done = 0;
    rig.manager->ShowRewardVideo([&] { ++done; }, "unlock_sound");
    EXPECT_EQ(done, 0);
    // Both notes are already listed right after the call, although they appear on screen in turn.
    EXPECT_EQ(rig.Toasts(), c.toasts);
    EXPECT_EQ(rig.AnalyticsPlacements("reward_ad").back(), c.event);
    EXPECT_EQ(rig.AttributionNames(), (std::vector<std::string> { "af_rewarded_logicgame" }));
    // The notes are on screen one after the other.
    EXPECT_EQ(rig.toasts->Current(), c.toasts.front());
    // The extra 0.1 s puts this check just after the first note ends and the next one just after a
    // second note would. With a single note the overlay is empty at both.
    rig.Run(ToastOverlay::ShortSeconds + 0.1);
    EXPECT_EQ(rig.toasts->Current(), c.toasts.size() > 1 ? c.toasts[1] : "");
    rig.Run(ToastOverlay::ShortSeconds);
    EXPECT_EQ(rig.toasts->Current(), "");
    wp::Object* canvas = rig.FindRoot(ToastOverlay::CanvasName);
    ASSERT_NE(canvas, nullptr);
    // The canvas stays once it has been made; only the note on it is switched off.
    EXPECT_FALSE(canvas->FindChild(ToastOverlay::NoteName)->ActiveSelf());
    EXPECT_EQ(done, 0);
}

// The last argument turns the case name into the test's suffix, so names must be unique and made
// of characters GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, AdsManagerRewardedNotReady,
    ::testing::Values(NotReadyCase { "Offline", 0, { "Ads not ready yet!", "No internet connection!" },
                          "RewardedVideoAdNotReady_InternetNotReady" },
        NotReadyCase { "Online", 2, { "Ads not ready yet!" }, "RewardedVideoAdNotReady_InternetReady" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- debug mode and re-initialisation

TEST(AdsManagerDebug, BothShowsRunTheirCallbackAtOnceAndNoServiceStarts)
{
    RigOptions options;
    options.debug = true;
    AdsRig rig(options);
    rig.manager->SetDone();
    rig.Run(3);
    int inter = 0, reward = 0;
    rig.manager->ShowAdUnit([&] { ++inter; }, "select_call");
    rig.manager->ShowRewardVideo([&] { ++reward; });
    // An explicit request to initialise must leave the service alone in debug mode too, which the
    // checks after the next three seconds cover.
    rig.manager->TryInitAndRequestAd();
    rig.Run(3);
    EXPECT_EQ(inter, 1);
    EXPECT_EQ(reward, 1);
    EXPECT_FALSE(rig.service->IsInitialized());
    EXPECT_TRUE(rig.AdEvents("", "load").empty());
    EXPECT_TRUE(rig.AttributionNames().empty());
}

TEST(AdsManagerStart, ReinitialisingDoesNotDoubleTheHandlers)
{
    AdsRig rig;
    rig.manager->SetDone();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.InterstitialReady(); }));
    // A second initialised event, as after a re-initialisation.
    rig.service->initialized.Emit();
    rig.Run(2);
    int done = 0;
    rig.manager->ShowAdUnit([&] { ++done; }, "select_call");
    rig.Frames(2);
    // The three are request, ready and displayed; a display handler attached twice would make it
    // four.
    EXPECT_EQ(rig.AttributionNames().size(), 3u) << "one displayed event, reported once";
    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::InterstitialViewName));
    rig.Frames(2);
    auto placements = rig.AnalyticsPlacements("inter_ad");
    EXPECT_EQ(std::count(placements.begin(), placements.end(), "InterstitialAdClosedEvent"), 1);
    EXPECT_EQ(done, 1);
}

TEST(AdsManagerStart, InterstitialLoadBeforeTheServiceIsReadyRetriesWithBackOff)
{
    AdsRig rig;
    // Not yet initialised (that comes with the first frame): a load counts as a failure.
    rig.manager->LoadInterstitial();
    EXPECT_EQ(rig.manager->InterstitialRetryAttempt(), 1);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.InterstitialReady(); }));
    // A successful load sets the counter back, so a later failure starts again from the shortest
    // delay.
    EXPECT_EQ(rig.manager->InterstitialRetryAttempt(), 0);
}

TEST(AdsManagerStart, CheckResetAdsIntervalOnlyActsWhileAnAdIsMarkedShowing)
{
    AdsRig rig;
    int64_t logs = wp::Log::Next();
    rig.manager->CheckResetAdsInterval();
    EXPECT_TRUE(rig.manager->DoneAdsInterval());
    EXPECT_FALSE(wp::Log::Contains("Reset AdsShowing", logs));
    // The flag is set directly through the peer, because no ad is shown in this test. The call
    // before it, with the flag clear, had to leave the gate open and log nothing.
    AdsManagerPeer::SetAdsShowing(*rig.manager, true);
    rig.manager->CheckResetAdsInterval();
    EXPECT_TRUE(wp::Log::Contains("Reset AdsShowing", logs));
    EXPECT_FALSE(rig.manager->IsAdsShowing());
    EXPECT_FALSE(rig.manager->DoneAdsInterval());
}

TEST(AdsManagerStart, SecondManagerRemovesItself)
{
    AdsRig rig;
    // Only a weak reference is kept, so the test itself cannot keep the second object alive. Its
    // removal is checked after a frame has run, and the service lookup must still give the first
    // manager.
    auto second = rig.rt.CreateObject("MoreAds")->AddComponent<AdsManager>()->GetObject()->Weak();
    rig.Frames(1);
    EXPECT_EQ(AdsManager::Find(), rig.manager);
    EXPECT_TRUE(second.expired());
}

} // namespace
