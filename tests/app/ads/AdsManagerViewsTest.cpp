/*
 * Checks when and where the banner and MREC views appear and how failed loads are retried, using
 * the real AdsManager on the local ad service. A test builds a rig, steps frames until a load has
 * finished, calls the manager, and then inspects the view objects on the service's canvas or the
 * logged ad events. A view is created by its load and stays hidden until shown, so tests wait for
 * it to exist before they show it. Show and hide calls are checked without a frame in between,
 * which means they must act at once.
 */
#include "AdsManagerTestRig.h"
#include "app/ads/AdRetry.h"

using namespace adstest;

namespace {

// Null means either that the canvas does not exist yet or that the view has not been created, so
// it can be polled from the first frame.
wp::Object* View(AdsRig& rig, const char* name)
{
    wp::Object* canvas = rig.FindRoot(LocalAdService::ViewsCanvasName);
    return canvas ? canvas->FindChild(name) : nullptr;
}

// A view that is missing and one that exists but is inactive both give false; tests that need to
// tell them apart use View.
bool Visible(AdsRig& rig, const char* name)
{
    wp::Object* v = View(rig, name);
    return v && v->ActiveInHierarchy();
}

// Banner and MREC loaded, the banner shown, as after the loading scene.
void StartWithBanner(AdsRig& rig)
{
    // ASSERT macros return from the enclosing function, which is why this helper returns void. The
    // views load in 0.5 s, so the 5 s limit is generous.
    ASSERT_TRUE(rig.RunUntil([&] { return View(rig, LocalAdService::BannerViewName) && View(rig, LocalAdService::MRecViewName); }, 5));
    rig.manager->ShowBanner();
    ASSERT_TRUE(Visible(rig, LocalAdService::BannerViewName));
}

// ---------------------------------------------------------------- banner

TEST(AdsManagerBanner, StripAcrossTheBottomOnceShown)
{
    AdsRig rig;
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.AdEvents("banner", "loaded").empty(); }, 5));
    EXPECT_FALSE(Visible(rig, LocalAdService::BannerViewName)) << "hidden until ShowBanner";
    EXPECT_EQ(rig.AdEvents("banner", "load")[0]["position"], "bottom_center");
    EXPECT_EQ(rig.AnalyticsPlacements("banner_ad"), (std::vector<std::string> { "banner_loaded" }));

    // Marks the log before the call, so an earlier line with the same text cannot satisfy the
    // check.
    int64_t logs = wp::Log::Next();
    rig.manager->ShowBanner();
    EXPECT_TRUE(wp::Log::Contains("Show Banner", logs));
    wp::Object* banner = View(rig, LocalAdService::BannerViewName);
    ASSERT_TRUE(banner && banner->ActiveInHierarchy());
    // Full screen width (360 points at density 3), 50 points high, at the bottom.
    wp::Rect r = wp::RectTransformUtility::CanvasRect(*banner);
    EXPECT_NEAR(r.x, 0, 0.01);
    EXPECT_NEAR(r.w, 1080, 0.01);
    EXPECT_NEAR(r.h, 150, 0.01);
    // y grows downwards: a strip 150 high that ends at 1920 starts at 1770.
    EXPECT_NEAR(r.y + r.h, 1920, 0.01);

    rig.manager->HideBanner();
    EXPECT_FALSE(Visible(rig, LocalAdService::BannerViewName));
}

TEST(AdsManagerBanner, ToggleFlipsItsOwnState)
{
    AdsRig rig;
    ASSERT_TRUE(rig.RunUntil([&] { return View(rig, LocalAdService::BannerViewName) != nullptr; }, 5));
    // The first toggle must show the banner without any ShowBanner before it, because the state
    // starts as hidden.
    rig.manager->ToggleBannerVisibility();
    EXPECT_TRUE(Visible(rig, LocalAdService::BannerViewName));
    EXPECT_TRUE(rig.manager->IsBannerShowing());
    rig.manager->ToggleBannerVisibility();
    EXPECT_FALSE(Visible(rig, LocalAdService::BannerViewName));
    EXPECT_FALSE(rig.manager->IsBannerShowing());
}

TEST(AdsManagerBanner, ShowBeforeTheFirstLoadTakesEffectWhenOneArrives)
{
    RigOptions options;
    options.beforeStart = [](wp::Runtime&, wp::Knobs& k) {
        // With no fill and a load time of zero a request fails within a few frames, so the waiting
        // below is almost entirely retry delay.
        k.Set("ads.banner.fill", false);
        k.Set("ads.banner.load_seconds", 0);
    };
    AdsRig rig(options);
    rig.manager->ShowBanner();
    // The second failure follows the first after the 2 s retry delay, inside the 10 s limit.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.AdEvents("banner", "load_failed").size() == 2; }, 10));
    EXPECT_EQ(rig.AnalyticsPlacements("banner_ad").back(), "banner_load_fail");
    EXPECT_EQ(rig.rt.Events().OfKind("analytics").back()["params"]["error"], "No fill");
    // Two failures have been counted, so the next request is due after 4 s and is the one that can
    // succeed. The earlier ShowBanner must still be remembered then.
    rig.knobs->Set("ads.banner.fill", true);
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.AdEvents("banner", "loaded").empty(); }, 10));
    // One more frame lets the manager finish reacting to the loaded event before the view and the
    // counter are read.
    rig.Frames(1);
    EXPECT_TRUE(Visible(rig, LocalAdService::BannerViewName));
    EXPECT_EQ(rig.manager->BannerRetryAttempt(), 0);
}

// ---------------------------------------------------------------- back-off

struct BackOffCase {
    const char* format;
    // A pointer to member, so one test body can read the counter that belongs to its format.
    int (AdsManager::*counter)() const;
};

// GoogleTest finds this by argument-dependent lookup and prints the format's name instead of the
// raw bytes of the struct.
void PrintTo(const BackOffCase& c, std::ostream* os) { *os << c.format; }

class AdsManagerBackOff : public ::testing::TestWithParam<BackOffCase> { };

TEST_P(AdsManagerBackOff, FailedLoadsRetryAfterTwoToTheMinOfSixAndN)
{
    const auto& c = GetParam();
    const std::string format = c.format;
    RigOptions options;
    options.beforeStart = [&](wp::Runtime&, wp::Knobs& k) {
        k.Set("ads." + format + ".fill", false);
        k.Set("ads." + format + ".load_seconds", 0);
    };
    AdsRig rig(options);
    // The time of each load request of the format.
    std::vector<double> loads;
    // Starts at 0 so that a request logged while the rig was being built is included, then moves
    // past the events of each frame so that none is counted twice.
    int64_t seen = 0;
    // Eight requests have seven gaps, 2 + 4 + 8 + 16 + 32 + 64 + 64 = 190 s, which leaves 10 s to
    // spare.
    double end = rig.Now() + 200;
    while (rig.Now() < end && loads.size() < 8) {
        rig.Frames(1);
        for (auto& e : rig.rt.Events().OfKind("ad", seen))
            if (e["format"] == format && e["action"] == "load")
                loads.push_back(rig.Now());
        seen = rig.rt.Events().Next();
    }
    ASSERT_EQ(loads.size(), 8u);
    // Seconds to wait after failure n, 2 to the power min(6, n): n = 3 gives 8, while n = 6 and n
    // = 7 both give 64.
    const double expected[] = { 2, 4, 8, 16, 32, 64, 64 };
    for (size_t i = 0; i < 7; ++i)
        // The failure is reported two frames after its request; the retry is timed from there.
        EXPECT_NEAR(loads[i + 1] - loads[i], expected[i], 3 * rig.frame) << "retry " << i + 1;
    // The loop ends in the frame that shows the eighth request, before its failure is reported, so
    // seven failures have been counted.
    EXPECT_EQ((rig.manager->*c.counter)(), 7);

    // A success resets the count.
    rig.knobs->Set("ads." + format + ".fill", true);
    // The limit covers one more 64 s wait in case the request already under way still fails.
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.AdEvents(format, "loaded").empty(); }, 70));
    rig.Frames(1);
    EXPECT_EQ((rig.manager->*c.counter)(), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, AdsManagerBackOff,
    ::testing::Values(BackOffCase { "interstitial", &AdsManager::InterstitialRetryAttempt },
        BackOffCase { "rewarded", &AdsManager::RewardedRetryAttempt }, BackOffCase { "banner", &AdsManager::BannerRetryAttempt },
        BackOffCase { "mrec", &AdsManager::MrecRetryAttempt }),
    [](const auto& info) { return std::string(info.param.format); });

// The same curve taken straight from AdRetry, without a runtime. Attempts count from 1, hence the
// n - 1 when indexing the table.
TEST(AdsManagerBackOff, DelayTable)
{
    const double expected[] = { 2, 4, 8, 16, 32, 64, 64, 64 };
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(AdRetry::Delay(n), expected[n - 1]) << n;
}

// ---------------------------------------------------------------- MREC

struct MrecCase {
    const char* name;
    void (AdsManager::*show)();
    wp::Rect rect; // canvas units, density 3
    // The name expected in the service's position event, checked apart from the measured
    // rectangle.
    const char* position;
    // Whether the banner is still visible once the MREC is up.
    bool bannerAfter;
};

void PrintTo(const MrecCase& c, std::ostream* os) { *os << c.name; }

class AdsManagerMrecPositions : public ::testing::TestWithParam<MrecCase> { };

TEST_P(AdsManagerMrecPositions, ShowsAtItsPlaceAndLeavesOrHidesTheBanner)
{
    const auto& c = GetParam();
    AdsRig rig;
    StartWithBanner(rig);
    // Taken after the set-up, so position events from creating the views do not count and exactly
    // one must come from the call under test.
    int64_t since = rig.rt.Events().Next();
    (rig.manager->*c.show)();
    wp::Object* mrec = View(rig, LocalAdService::MRecViewName);
    ASSERT_TRUE(mrec && mrec->ActiveInHierarchy());
    wp::Rect r = wp::RectTransformUtility::CanvasRect(*mrec);
    EXPECT_NEAR(r.x, c.rect.x, 0.05);
    EXPECT_NEAR(r.y, c.rect.y, 0.05);
    EXPECT_NEAR(r.w, c.rect.w, 0.05);
    EXPECT_NEAR(r.h, c.rect.h, 0.05);
    auto moves = rig.AdEvents("mrec", "position", since);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]["position"], c.position);
    EXPECT_EQ(Visible(rig, LocalAdService::BannerViewName), c.bannerAfter);
}

// The view measures 300 by 250 points, so 900 by 750 at density 3. On a 1080 by 1920 canvas,
// centring gives x = (1080 - 900) / 2 = 90 and y = (1920 - 750) / 2 = 585, and the bottom place
// gives y = 1920 - 750 = 1170. Custom ends at 0.88 * 1920 = 1689.6, above the banner's top at
// 1770. Left also ends above the banner, at 1335, yet hides it.
INSTANTIATE_TEST_SUITE_P(Operations, AdsManagerMrecPositions,
    ::testing::Values(
        // Centred, bottom edge at 88 % of the screen height.
        MrecCase { "Custom", &AdsManager::ShowMRECsCustom, { 90, 0.88f * 1920 - 750, 900, 750 }, "custom", true },
        MrecCase { "Bottom", &AdsManager::ShowMRECsBottom, { 90, 1170, 900, 750 }, "bottom_center", false },
        MrecCase { "Left", &AdsManager::ShowMRECsLeft, { 0, 585, 900, 750 }, "center_left", false },
        MrecCase { "Center", &AdsManager::ShowMRECsCenter, { 90, 585, 900, 750 }, "centered", true },
        // Bottom edge at 80 % of the screen height.
        MrecCase { "CenterCustom", &AdsManager::ShowMRECsCenterCustom, { 90, 0.8f * 1920 - 750, 900, 750 }, "custom", true },
        MrecCase { "Top", &AdsManager::ShowMRECsTop, { 90, 0, 900, 750 }, "top_center", true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdsManagerMrec, CustomPositionIsKeptInPointsFromTheDensity)
{
    AdsRig rig;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.service->IsInitialized(); }, 1));
    rig.Frames(1);
    EXPECT_FLOAT_EQ(rig.manager->ScreenDensity(), 3);
    // Points, not canvas units: 90 / 3 = 30. The height is 1920 / 3 = 640 points, so y is 0.88 *
    // 640 - 250 = 313.2, which times 3 is the 939.6 of the Custom case.
    EXPECT_NEAR(rig.manager->MrecBottomX(), 30, 1e-4);
    EXPECT_NEAR(rig.manager->MrecBottomY(), 0.88 * 640 - 250, 1e-3);
}

TEST(AdsManagerMrec, SwitchedOffRemotelyShowsNoMrecButStillHidesTheBanner)
{
    AdsRig rig;
    StartWithBanner(rig);
    // The switch holds back only the show itself. The move is still logged and the banner still
    // goes away, so ShowMRECsBottom leaves neither view visible.
    rig.remote->show_mrec = false;
    int64_t since = rig.rt.Events().Next();
    rig.manager->ShowMRECsBottom();
    EXPECT_FALSE(Visible(rig, LocalAdService::MRecViewName));
    EXPECT_TRUE(rig.AdEvents("mrec", "show", since).empty());
    EXPECT_FALSE(Visible(rig, LocalAdService::BannerViewName));
    EXPECT_EQ(rig.AdEvents("mrec", "position", since).at(0)["position"], "bottom_center");
}

TEST(AdsManagerMrec, HidingAlwaysShowsTheBanner)
{
    AdsRig rig;
    StartWithBanner(rig);
    // Puts the banner away explicitly, to show that HideMRECs does not restore an earlier state
    // but turns the banner on regardless.
    rig.manager->HideBanner();
    ASSERT_FALSE(Visible(rig, LocalAdService::BannerViewName));
    int64_t logs = wp::Log::Next();
    rig.manager->HideMRECs();
    EXPECT_TRUE(wp::Log::Contains("HideMRECs", logs));
    EXPECT_TRUE(Visible(rig, LocalAdService::BannerViewName)) << "also when no MREC was showing";

    rig.manager->ShowMRECsBottom();
    ASSERT_TRUE(Visible(rig, LocalAdService::MRecViewName));
    ASSERT_FALSE(Visible(rig, LocalAdService::BannerViewName));
    rig.manager->HideMRECsAndShowBanner();
    // The mark from before the first hide still serves, because the shorter HideMRECs text does
    // not contain this longer one.
    EXPECT_TRUE(wp::Log::Contains("HideMRECsAndShowBanner", logs));
    EXPECT_FALSE(Visible(rig, LocalAdService::MRecViewName));
    EXPECT_TRUE(Visible(rig, LocalAdService::BannerViewName));
}

TEST(AdsManagerMrec, DebugModeShowsNoMrec)
{
    RigOptions options;
    options.debug = true;
    AdsRig rig(options);
    // Far longer than the 0.5 s load, so a missing view means that none was created and not that
    // it is still loading.
    rig.Run(3);
    rig.manager->ShowMRECsCenter();
    EXPECT_EQ(View(rig, LocalAdService::MRecViewName), nullptr);
    EXPECT_TRUE(rig.AdEvents("mrec", "show").empty());
}

} // namespace
