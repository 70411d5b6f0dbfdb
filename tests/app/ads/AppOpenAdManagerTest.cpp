/*
 * Tests AppOpenAdManager alone, on the full ad rig, and against small scripted networks. The
 * thread running through it is the callback given to ShowAdIfAvailable: it has to run once,
 * whether the ad is paid for, closed, failed, unanswered or not there at all. Network events take
 * effect on the main thread in the next frame, so the scripted tests step a frame between emitting
 * an event and checking its result. The flags ResumeFromAds and ConfigResumeApp are static and
 * thus shared by all code in the process, while isStart belongs to the manager.
 */
#include "app/ads/AppOpenAdManager.h"
#include "tests/app/ads/AdsManagerTestRig.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include "tests/support/ParamNames.h"

#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

namespace {

TEST(AppOpenAdManager, WithoutAnAdTheCallerGoesOnAtOnce)
{
    wp::Log::SetConsoleEnabled(false);
    wp::Runtime rt;
    auto* manager = rt.CreateObject("AppOpen")->AddComponent<AppOpenAdManager>();
    EXPECT_EQ(static_cast<AppOpenAdManager*>(AppOpenAdManager::Find()), manager);
    EXPECT_TRUE(manager->isStart);
    int done = 0;
    manager->ShowAdIfAvailable([&] { ++done; });
    EXPECT_EQ(done, 1);
    // A further frame shows that the callback was not also kept for later and run a second time.
    rt.Step(1.0 / 60);
    EXPECT_EQ(done, 1);
}

// The first three fields are the flags set before the app returns to the foreground; line is the
// log text that must result.
struct ResumeCase {
    bool config;
    bool fromAds;
    bool start;
    const char* line;
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << "Config" << (c.config ? "On" : "Off") << "FromAds" << (c.fromAds ? "Yes" : "No") << "Start" << (c.start ? "Yes" : "No"); }

class AppOpenAdManagerResume : public ::testing::TestWithParam<ResumeCase> { };

TEST_P(AppOpenAdManagerResume, ForegroundCheckLogsItsFourConditions)
{
    const auto& c = GetParam();
    wp::Log::SetConsoleEnabled(false);
    wp::Runtime rt;
    auto* manager = rt.CreateObject("AppOpen")->AddComponent<AppOpenAdManager>();
    // Steps once before setting the flags, so start-up work in the first frame cannot overwrite
    // them.
    rt.Step(1.0 / 60);
    AppOpenAdManager::ConfigResumeApp = c.config;
    AppOpenAdManager::ResumeFromAds = c.fromAds;
    manager->isStart = c.start;
    rt.Pause(true);
    // Marked between pause and resume, so only a line written on the way back counts.
    int64_t logs = wp::Log::Next();
    rt.Pause(false);
    EXPECT_TRUE(wp::Log::Contains(c.line, logs));
}

// The line joins four conditions. The first is True in all three cases. The third is the opposite
// of fromAds, as the second case shows. Turning config off and start on, in the last case, makes
// the second and fourth False.
INSTANTIATE_TEST_SUITE_P(Flags, AppOpenAdManagerResume,
    ::testing::Values(ResumeCase { true, false, false, "=== CHECK TrueTrueTrueTrue" },
        ResumeCase { true, true, false, "=== CHECK TrueTrueFalseTrue" },
        ResumeCase { false, false, true, "=== CHECK TrueFalseTrueFalse" }),
    wp::test::PrintedName {});

TEST(AppOpenAdManager, FlagsStartAfreshWithEachRun)
{
    {
        wp::Runtime rt;
        rt.CreateObject("AppOpen")->AddComponent<AppOpenAdManager>();
        AppOpenAdManager::ResumeFromAds = true;
        AppOpenAdManager::ConfigResumeApp = false;
    }
    // The runtime has gone out of scope here. The manager can no longer be found, and the static
    // flags changed inside the block are back at their starting values, so one run cannot affect
    // the next.
    EXPECT_EQ(static_cast<AppOpenAdManager*>(AppOpenAdManager::Find()), nullptr);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    EXPECT_TRUE(AppOpenAdManager::ConfigResumeApp);
}

} // namespace

// ---------------------------------------------------------------- with the local ad network

namespace {

using adstest::AdsRig;
using adstest::RigOptions;

// The base constructor finishes first, so the ad services and managers are in place before the
// app-open component is added.
struct AppOpenRig : AdsRig {
    AppOpenAdManager* appOpen { nullptr };
    explicit AppOpenRig(RigOptions options = {})
        : AdsRig(std::move(options))
    {
        appOpen = rt.CreateObject("AppOpen")->AddComponent<AppOpenAdManager>();
    }
    bool AdOnScreen() const { return FindRoot(LocalAdService::AppOpenViewName) != nullptr; }
    // Counts over the whole run, including the load made at start.
    size_t AppOpenEvents(const std::string& action) const { return AdEvents("app_open", action).size(); }
    // Simulates leaving the app and coming back, then steps two frames so that an ad requested on
    // return can reach the screen.
    void Resume()
    {
        rt.Pause(true);
        rt.Pause(false);
        Frames(2);
    }
};

// With fill off, loads fail. With fill on and a rate of 1.0, loads succeed and each show fails.
// The lambda captures fill by value because it runs after this function has returned.
RigOptions AppOpenFails(bool fill, double displayFailureRate = 0)
{
    RigOptions o;
    o.inventory.formats["app_open"].displayFailureRate = displayFailureRate;
    o.beforeStart = [fill](wp::Runtime&, wp::Knobs& knobs) { knobs.Set("ads.app_open.fill", fill); };
    return o;
}

} // namespace

TEST(AppOpenAdManagerShow, AFilledAdShowsAndTheCallerGoesOnAtThePaidEvent)
{
    AppOpenRig rig;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.appOpen->IsAdAvailable(); }, 5));
    int done = 0;
    rig.appOpen->ShowAdIfAvailable([&] { ++done; });
    EXPECT_EQ(done, 0) << "waits for the ad";
    ASSERT_TRUE(rig.RunUntil([&] { return done == 1; }, 2));
    EXPECT_TRUE(rig.AdOnScreen()) << "the paid event lets the caller go on while the ad is up";
    EXPECT_TRUE(rig.appOpen->isShowingAd);
    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::AppOpenViewName));
    rig.Frames(3);
    EXPECT_EQ(done, 1) << "the close finds no callback to run";
    EXPECT_FALSE(rig.appOpen->isShowingAd);
    EXPECT_FALSE(rig.AdOnScreen());
    // One load when the rig started and one after the close.
    EXPECT_EQ(rig.AppOpenEvents("load"), 2u) << "the next ad is loaded after the close";
}

TEST(AppOpenAdManagerShow, ThreeFailedLoadsStopLoadingForTheRun)
{
    AppOpenRig rig(AppOpenFails(false));
    // Loads are set to 1 s in the rig, so ten seconds leaves plenty of room for a fourth attempt
    // if one were made.
    rig.Run(10);
    EXPECT_EQ(rig.AppOpenEvents("load"), 3u);
    EXPECT_EQ(rig.AppOpenEvents("load_failed"), 3u);
    EXPECT_EQ(rig.appOpen->tierIndex, 1);
    int done = 0;
    rig.appOpen->ShowAdIfAvailable([&] { ++done; });
    EXPECT_EQ(done, 1) << "no ad: the caller goes on at once";
    EXPECT_EQ(rig.AppOpenEvents("show"), 0u);
}

// Each case closes one gate: RemoteOff clears the remote switch with debug off, and Debug leaves
// the remote switch on, so that debug alone has to stop the ad.
struct GateCase {
    const char* name;
    bool remoteOn;
    bool debug;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }
class AppOpenAdManagerGate : public ::testing::TestWithParam<GateCase> { };

TEST_P(AppOpenAdManagerGate, SwitchedOffOrDebugTheCallerGoesOnAtOnce)
{
    const auto& c = GetParam();
    AppOpenRig rig;
    // An ad is ready before the gate closes, so the refusal cannot come from a lack of ads.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.appOpen->IsAdAvailable(); }, 5));
    rig.remote->app_open_on_off = c.remoteOn;
    rig.manager->settings.Debug = c.debug;
    // Takes the loading-scene condition out of play, so Resume below is held back by the gate
    // under test and nothing else.
    rig.appOpen->isStart = false;
    int done = 0;
    rig.appOpen->ShowAdIfAvailable([&] { ++done; });
    EXPECT_EQ(done, 1);
    rig.Resume();
    EXPECT_EQ(rig.AppOpenEvents("show"), 0u);
    EXPECT_FALSE(rig.AdOnScreen());
}

INSTANTIATE_TEST_SUITE_P(Gates, AppOpenAdManagerGate,
    ::testing::Values(GateCase { "RemoteOff", false, false }, GateCase { "Debug", true, true }), wp::test::PrintedName {});

// Resumes three times and lifts one obstacle at a time: first isStart, then ResumeFromAds. Only
// the third resume may show the ad, and the show count over the whole run proves it.
TEST(AppOpenAdManagerResumeAd, ReturningToTheAppShowsTheAdUnlessTheUserLeftForAnotherAd)
{
    AppOpenRig rig;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.appOpen->IsAdAvailable(); }, 5));
    rig.Resume();
    EXPECT_EQ(rig.AppOpenEvents("show"), 0u) << "still in the loading scene";
    rig.appOpen->isStart = false;
    AppOpenAdManager::ResumeFromAds = true;
    rig.Resume();
    EXPECT_EQ(rig.AppOpenEvents("show"), 0u) << "back from another ad";
    AppOpenAdManager::ResumeFromAds = false;
    int64_t logs = wp::Log::Next();
    rig.Resume();
    EXPECT_TRUE(wp::Log::Contains("=== CHECK TrueTrueTrueTrue", logs));
    EXPECT_EQ(rig.AppOpenEvents("show"), 1u);
    EXPECT_TRUE(rig.AdOnScreen());
}

TEST(AppOpenAdManagerMend, AFailedShowClearsTheShowingStateSoLaterAdsStillShow)
{
    // Loads succeed but each show fails, so both requests below end through the failure path.
    AppOpenRig rig(AppOpenFails(true, 1.0));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.appOpen->IsAdAvailable(); }, 5));
    int done = 0;
    rig.appOpen->ShowAdIfAvailable([&] { ++done; });
    ASSERT_TRUE(rig.RunUntil([&] { return done == 1; }, 2));
    EXPECT_FALSE(rig.appOpen->isShowingAd);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.appOpen->IsAdAvailable(); }, 5)) << "a new ad is loaded";
    rig.appOpen->ShowAdIfAvailable([&] { ++done; });
    // Still 1 straight after the call. Had the showing state been left set by the first failure,
    // this callback would have run at once.
    EXPECT_EQ(done, 1) << "the new ad is shown, so its caller waits";
    ASSERT_TRUE(rig.RunUntil([&] { return done == 2; }, 2));
    EXPECT_EQ(rig.AppOpenEvents("show"), 2u);
}

TEST(AppOpenAdManagerMend, ASecondRequestDuringAShowGoesOnAtOnceAndTheFirstStillEnds)
{
    AppOpenRig rig;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.appOpen->IsAdAvailable(); }, 5));
    int first = 0, second = 0;
    rig.appOpen->ShowAdIfAvailable([&] { ++first; });
    // A quick pause and resume before the opened event arrives.
    rig.appOpen->ShowAdIfAvailable([&] { ++second; });
    // The second callback runs inside its own call and does not replace the first, which stays
    // pending until its ad answers.
    EXPECT_EQ(second, 1);
    ASSERT_TRUE(rig.RunUntil([&] { return first == 1; }, 2));
    EXPECT_EQ(rig.AppOpenEvents("show"), 1u);
    EXPECT_EQ(second, 1);
}

namespace {

// A network that takes the show and never answers: what a stuck ad SDK looks like.
struct SilentNetwork : wp::AdNetworkService {
    int shows { 0 };
    void LoadDirectInterstitial(const std::string&) override { }
    bool CanShowDirectInterstitial(const std::string&) const override { return false; }
    void ShowDirectInterstitial(const std::string&) override { }
    void DestroyDirectInterstitial(const std::string&) override { }
    // Answers a load straight away, so one frame is enough to make an ad available; only the show
    // goes unanswered.
    void LoadAppOpenAd(const std::string& id) override { appOpenEvents.loaded.Emit(id, {}); }
    bool IsAppOpenAdReady(const std::string&) const override { return true; }
    void ShowAppOpenAd(const std::string&) override { ++shows; }
};

} // namespace

TEST(AppOpenAdManagerMend, AShowWithoutAnswerCountsAsFailedAfterFiveSecondsOfRealTime)
{
    wp::Log::SetConsoleEnabled(false);
    wp::Runtime rt;
    auto network = std::make_shared<SilentNetwork>();
    rt.GetServices().Provide<wp::AdNetworkService>(network);
    auto* manager = rt.CreateObject("AppOpen")->AddComponent<AppOpenAdManager>();
    rt.Step(1.0 / 60);
    ASSERT_TRUE(manager->IsAdAvailable());
    // Scaled time now stands still, so the timeout can only expire if it is measured in unscaled
    // time.
    rt.SetTimeScale(0);
    int done = 0;
    manager->ShowAdIfAvailable([&] { ++done; });
    EXPECT_EQ(network->shows, 1);
    double start = rt.GetTime().unscaledTime;
    // 4.9 and 5.1 lie 0.1 s, or six frames, either side of the limit, so frame rounding cannot
    // blur the result.
    while (rt.GetTime().unscaledTime - start < 4.9)
        rt.Step(1.0 / 60);
    EXPECT_EQ(done, 0);
    while (rt.GetTime().unscaledTime - start < 5.1)
        rt.Step(1.0 / 60);
    EXPECT_EQ(done, 1) << "the loading scene goes on";
    rt.Step(1.0 / 60);
    // A second show reaching the network proves two things: the timeout cleared the showing state,
    // and a new ad was loaded in place of the lost one.
    manager->ShowAdIfAvailable([&] { ++done; });
    EXPECT_EQ(network->shows, 2) << "nothing is left blocked";
}

namespace {

// A network that answers only when the test says so, from whichever thread the test picks.
struct ScriptedNetwork : SilentNetwork {
    // Replaces the inherited instant answer: the request is counted and the test emits loaded when
    // it wants to.
    void LoadAppOpenAd(const std::string&) override { ++loads; }
    int loads { 0 };
};

struct ScriptedRig {
    wp::Runtime rt;
    std::shared_ptr<ScriptedNetwork> network { std::make_shared<ScriptedNetwork>() };
    AppOpenAdManager* manager { nullptr };
    // The manager's first-tier unit id, which the tests attach to the events they emit.
    std::string id;
    ScriptedRig()
    {
        wp::Log::SetConsoleEnabled(false);
        rt.GetServices().Provide<wp::AdNetworkService>(network);
        manager = rt.CreateObject("AppOpen")->AddComponent<AppOpenAdManager>();
        id = manager->ID_TIER_1;
        // Lets the manager start up, so the rig is handed over with its first load already
        // requested.
        rt.Step(1.0 / 60);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    // Raises one of the network's events on a thread of its own, as an ad SDK may.
    void FromWorker(const std::function<void()>& raise)
    {
        std::thread worker(raise);
        // Joining makes the emit complete before the test goes on. What the checks then see is the
        // state between the event's arrival and the next frame, with no race.
        worker.join();
    }
};

} // namespace

TEST(AppOpenAdManagerMend, AFailureAfterTheOpenedEventClearsTheShowingState)
{
    ScriptedRig rig;
    rig.network->appOpenEvents.loaded.Emit(rig.id, {});
    rig.Frames(1);
    int done = 0;
    rig.manager->ShowAdIfAvailable([&] { ++done; });
    // Only the opened event is sent, without a paid event, so the callback is still pending when
    // the failure arrives and the failure has to run it.
    rig.network->appOpenEvents.displayed.Emit(rig.id, {});
    rig.Frames(1);
    ASSERT_TRUE(rig.manager->isShowingAd);
    rig.network->appOpenEvents.displayFailed.Emit(rig.id, { 1, "renderer lost" }, {});
    rig.Frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(rig.manager->isShowingAd) << "left set, no later app-open ad would show";
    // The first request was made at start-up, the second after the failure.
    EXPECT_EQ(rig.network->loads, 2) << "the next ad is asked for";
    rig.network->appOpenEvents.loaded.Emit(rig.id, {});
    rig.Frames(1);
    rig.manager->ShowAdIfAvailable([&] { ++done; });
    EXPECT_EQ(done, 1) << "the next ad shows and its caller waits";
    EXPECT_EQ(rig.network->shows, 2);
}

TEST(AppOpenAdManagerMend, EventsFromAnotherThreadAreHandledOnTheMainThreadInTheNextFrame)
{
    // Holds the flag's type at compile time: ResumeFromAds has to stay atomic so that threads
    // other than the main one can touch it.
    static_assert(std::is_same_v<decltype(AppOpenAdManager::ResumeFromAds), std::atomic<bool>>);
    ScriptedRig rig;
    rig.FromWorker([&] { rig.network->appOpenEvents.loaded.Emit(rig.id, {}); });
    EXPECT_FALSE(rig.manager->IsAdAvailable()) << "nothing is stored off the main thread";
    rig.Frames(1);
    EXPECT_TRUE(rig.manager->IsAdAvailable());

    int done = 0;
    rig.manager->ShowAdIfAvailable([&] { ++done; });
    // Two events raised in one go are both handled in the single frame below: displayed sets
    // isShowingAd and revenuePaid runs the callback.
    rig.FromWorker([&] {
        rig.network->appOpenEvents.displayed.Emit(rig.id, {});
        rig.network->appOpenEvents.revenuePaid.Emit(rig.id, {});
    });
    EXPECT_FALSE(rig.manager->isShowingAd);
    EXPECT_EQ(done, 0);
    rig.Frames(1);
    EXPECT_TRUE(rig.manager->isShowingAd);
    EXPECT_EQ(done, 1) << "the caller goes on, on the main thread";
    rig.FromWorker([&] { rig.network->appOpenEvents.hidden.Emit(rig.id, {}); });
    EXPECT_TRUE(rig.manager->isShowingAd);
    rig.Frames(1);
    EXPECT_FALSE(rig.manager->isShowingAd);
    // The paid event already used up the callback, so hidden must not run it again.
    EXPECT_EQ(done, 1);
}

TEST(AppOpenAdManagerMend, AQuickPauseAndResumeDuringAShowLeavesTheLoadingCallerWaitingForItsAd)
{
    ScriptedRig rig;
    rig.network->appOpenEvents.loaded.Emit(rig.id, {});
    rig.Frames(1);
    int loading = 0;
    rig.manager->ShowAdIfAvailable([&] { ++loading; });
    // Clears the loading-scene condition, so that the resume check really does ask for an ad while
    // the first show is pending.
    rig.manager->isStart = false;
    // Back in the foreground before the opened event arrives: the resume check asks again.
    rig.rt.Pause(true);
    rig.rt.Pause(false);
    EXPECT_EQ(rig.network->shows, 1) << "one show";
    EXPECT_EQ(loading, 0);
    // Opened and closed are handled in one frame with no paid event between them, so here it is
    // the close that runs the waiting callback.
    rig.network->appOpenEvents.displayed.Emit(rig.id, {});
    rig.network->appOpenEvents.hidden.Emit(rig.id, {});
    rig.Frames(1);
    EXPECT_EQ(loading, 1) << "the loading scene's callback was kept and ran";
}
