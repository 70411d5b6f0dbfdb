/*
 * Checks the interstitial and collapsible banner of DirectAdsManager beside the mediation ads, on
 * a rig that steps frames against a local ad service. A test builds the rig first, then calls the
 * manager, runs frames until the service reports a state, and compares flags, logs and recorded
 * events. The interstitial half is about when the caller's callback runs; the banner half is about
 * which of the two banners is visible. Failed fills are made by switching a knob, and log or event
 * marks are taken before the action they are meant to cover.
 */
#include "app/ads/AppOpenAdManager.h"
#include "app/ads/DirectAdsManager.h"
#include "tests/app/ads/AdsManagerTestRig.h"

#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using adstest::AdsRig;
using adstest::RigOptions;
using nlohmann::json;

// Looks the manager up at each call, so a rig has to exist first.
DirectAdsManager* Direct() { return DirectAdsManager::Find(); }

// Calls ShowAdInter three times: with the gate open the callback waits for the ad to close, within
// the interval it runs inside the call, and once the gate has reopened it waits again.
TEST(DirectAdsManager, ShowsItsInterstitialThenKeepsItsOwnInterval)
{
    AdsRig rig;
    auto* direct = Direct();
    ASSERT_NE(direct, nullptr);
    // Without a loaded ad ShowAdInter would call back at once, and the check that done is still 0
    // would fail.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.service->CanShowDirectInterstitial(direct->InterAdUnitId); }, 5));
    int done = 0;
    direct->ShowAdInter([&] { ++done; });
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds) << "set before the user leaves for the ad";
    // The manager's own gate closes as soon as the ad is shown, not when the user closes it.
    EXPECT_FALSE(direct->doneAdsInterval);
    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::DirectInterstitialViewName));
    rig.Frames(2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    EXPECT_TRUE(rig.manager->DoneAdsInterval()) << "the mediation gate is not touched";

    // Within the interval: no ad, the caller goes on at once, even with a fresh ad loaded.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.service->CanShowDirectInterstitial(direct->InterAdUnitId); }, 5));
    direct->ShowAdInter([&] { ++done; });
    // A loaded ad was awaited just above, so the immediate callback can come only from the closed
    // gate. The show count staying at 1 confirms it.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(rig.AdEvents("direct_interstitial", "show").size(), 1u);
    ASSERT_TRUE(rig.RunUntil([&] { return direct->doneAdsInterval; }, 30));
    direct->ShowAdInter([&] { ++done; });
    EXPECT_EQ(done, 2) << "the gate opened again: the ad shows";
    EXPECT_EQ(rig.AdEvents("direct_interstitial", "show").size(), 2u);
}

TEST(DirectAdsManager, WithoutAnAdTheCallerGoesOnAtOnce)
{
    RigOptions o;
    // The knob is set in the start-up hook, so that no interstitial gets filled while the rig is
    // being built.
    o.beforeStart = [](wp::Runtime&, wp::Knobs& knobs) { knobs.Set("ads.direct_interstitial.fill", false); };
    AdsRig rig(o);
    int64_t logs = wp::Log::Next();
    int done = 0;
    Direct()->ShowAdInter([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(wp::Log::Contains("Interstitial ad is not ready yet.", logs));
    // The second entry point must release its caller in the same way, or a flow waiting on the
    // callback would hang.
    Direct()->ShowAdInterAsAOA([&] { ++done; });
    EXPECT_EQ(done, 2);
}

TEST(DirectAdsManager, FailedLoadsRetryWithTheBackOff)
{
    RigOptions o;
    // With no load time, the gap between two load events is the back-off alone.
    o.inventory.formats["direct_interstitial"].loadSeconds = 0;
    o.beforeStart = [](wp::Runtime&, wp::Knobs& knobs) { knobs.Set("ads.direct_interstitial.fill", false); };
    AdsRig rig(o);
    std::vector<double> loads;
    size_t seen = 0;
    // Notes the time whenever the number of load events has grown. The limit of 400 s leaves ample
    // room: the seven waits add up to 2+4+8+16+32+64+64 = 190 s.
    rig.RunUntil([&] {
        auto n = rig.AdEvents("direct_interstitial", "load").size();
        if (n > seen) {
            seen = n;
            loads.push_back(rig.Now());
        }
        return loads.size() >= 8;
    }, 400);
    ASSERT_EQ(loads.size(), 8u);
    // The wait doubles from 2 s up to 64 s and then stays there, so the seventh gap is 64 and not
    // 128.
    std::vector<double> want { 2, 4, 8, 16, 32, 64, 64 };
    // Eight loads give seven gaps, hence the loop stops one short of the end.
    for (size_t i = 0; i + 1 < loads.size(); ++i)
        EXPECT_NEAR(loads[i + 1] - loads[i], want[i], 0.1) << "retry " << i + 1;
}

// ---------------------------------------------------------------- the collapsible banner

struct BannerRig : AdsRig {
    // ShowBanner comes after the service has a banner rectangle. The result of the wait is not
    // asserted here, so a test that depends on the mediation banner checks IsBannerVisible itself.
    explicit BannerRig(RigOptions options = {})
        : AdsRig(std::move(options))
    {
        // The mediation banner is up, as on most screens.
        RunUntil([&] { return service->BannerRect().has_value(); }, 5);
        manager->ShowBanner();
        Frames(1);
    }
    // Initialised after the AdsRig base has been built, which is what lets Direct() find the
    // manager.
    DirectAdsManager& direct { *Direct() };
    bool DirectBannerUp() const { return service->IsDirectBannerVisible(); }
};

// Options under which direct banner requests fail without any load time, leaving just the retry
// waits to measure.
RigOptions NoDirectBannerFill()
{
    RigOptions o;
    o.inventory.formats["direct_banner"].loadSeconds = 0;
    o.beforeStart = [](wp::Runtime&, wp::Knobs& knobs) { knobs.Set("ads.direct_banner.fill", false); };
    return o;
}

// Follows one banner through load, hide, show and destroy. Hiding keeps the view, so ShowBanner
// brings it back without another load call; destroying drops it, so a later ShowBanner has nothing
// to bring up.
TEST(DirectAdsManagerBanner, LoadingShowsACollapsibleBannerAcrossTheBottomInsteadOfTheMediationOne)
{
    BannerRig rig;
    ASSERT_TRUE(rig.service->IsBannerVisible());
    int64_t logs = wp::Log::Next();
    rig.direct.LoadBannerAds();
    EXPECT_TRUE(wp::Log::Contains("================== Show COLLAP", logs));
    EXPECT_TRUE(wp::Log::Contains("Loading banner ad.", logs));
    EXPECT_TRUE(rig.direct.isBannerShowing);
    EXPECT_TRUE(rig.direct.HasBannerView());
    // The extras must match this map exactly; an additional key would fail the test too.
    EXPECT_EQ(rig.service->DirectBannerExtras(), (std::map<std::string, std::string> { { "collapsible", "bottom" } }));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.DirectBannerUp(); }, 2));
    rig.Frames(2);
    EXPECT_FALSE(rig.service->IsBannerVisible()) << "one banner at the bottom";
    auto rect = *rig.service->DirectBannerRect();
    EXPECT_FLOAT_EQ(rect.x, 0);
    EXPECT_FLOAT_EQ(rect.w, wp::Canvas::kReferenceWidth) << "the full width of the screen";
    // The lower edge is y + h, so this pins the banner to the bottom whatever its height is.
    EXPECT_FLOAT_EQ(rect.y + rect.h, wp::Canvas::kReferenceHeight);
    EXPECT_EQ(rig.direct.bannerRetryAttempt, 0);

    rig.direct.HideBanner();
    rig.Frames(1);
    EXPECT_FALSE(rig.direct.isBannerShowing);
    EXPECT_FALSE(rig.DirectBannerUp());
    rig.direct.ShowBanner();
    rig.Frames(1);
    EXPECT_TRUE(rig.direct.isBannerShowing);
    EXPECT_TRUE(rig.DirectBannerUp());

    logs = wp::Log::Next();
    rig.direct.DestroyBanner();
    rig.Frames(1);
    EXPECT_TRUE(wp::Log::Contains("Destroying banner ad.", logs));
    EXPECT_FALSE(rig.DirectBannerUp());
    EXPECT_FALSE(rig.direct.isBannerShowing) << "nothing of it is left on screen";
    rig.direct.ShowBanner();
    rig.Frames(1);
    EXPECT_FALSE(rig.DirectBannerUp()) << "no view to show";
}

// Both ways to start a load are tried, and the rig then runs for 2 s so that a delayed request
// would be noticed as well.
TEST(DirectAdsManagerBanner, DebugModeLoadsNoBanner)
{
    RigOptions o;
    o.debug = true;
    AdsRig rig(o);
    int64_t logs = wp::Log::Next();
    Direct()->LoadBannerAds();
    Direct()->ReloadBanner();
    rig.Run(2);
    EXPECT_TRUE(rig.AdEvents("direct_banner", "load").empty());
    EXPECT_FALSE(wp::Log::Contains("================== Show COLLAP", logs));
    EXPECT_FALSE(Direct()->isBannerShowing);
}

// The banner uses the same waits as the interstitial: 2 s doubling to a ceiling of 64 s.
TEST(DirectAdsManagerBanner, FailedLoadsReloadWithTheBackOff)
{
    BannerRig rig(NoDirectBannerFill());
    int64_t logs = wp::Log::Next();
    rig.direct.LoadBannerAds();
    std::vector<double> loads;
    size_t seen = 0;
    rig.RunUntil([&] {
        auto n = rig.AdEvents("direct_banner", "load").size();
        if (n > seen) {
            seen = n;
            loads.push_back(rig.Now());
        }
        return loads.size() >= 8;
    }, 400);
    ASSERT_EQ(loads.size(), 8u);
    std::vector<double> want { 2, 4, 8, 16, 32, 64, 64 };
    for (size_t i = 0; i + 1 < loads.size(); ++i)
        EXPECT_NEAR(loads[i + 1] - loads[i], want[i], 0.1) << "retry " << i + 1;
    EXPECT_TRUE(wp::Log::Contains("================================Banner view failed to load an ad with error : No fill", logs));
    EXPECT_TRUE(wp::Log::Contains("Destroying banner ad.", logs)) << "each reload starts from a fresh view";
    // The mediation banner gives way when a direct banner is up, not when one is requested;
    // otherwise a run of failures would leave the bottom of the screen empty.
    EXPECT_TRUE(rig.service->IsBannerVisible()) << "the mediation banner stays while none loads";
}

// Tapping the banner closes doneCollapInterval. A reload before it reopens removes the view
// without requesting another, and a reload afterwards loads again.
TEST(DirectAdsManagerBanner, OpeningTheBannerClosesTheReloadGateForTheInterval)
{
    BannerRig rig;
    rig.direct.LoadBannerAds();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.DirectBannerUp(); }, 2));
    int64_t logs = wp::Log::Next();
    rig.Tap(*rig.FindRoot(LocalAdService::ViewsCanvasName)->FindChild(LocalAdService::DirectBannerViewName));
    rig.Frames(1);
    EXPECT_TRUE(wp::Log::Contains("================================OPEN", logs));
    EXPECT_FALSE(rig.direct.doneCollapInterval);

    // A reload within the interval only takes the banner away.
    size_t loadsBefore = rig.AdEvents("direct_banner", "load").size();
    // The load count was taken just before this call, so an equal count one second later shows
    // that no request went out.
    rig.direct.ReloadBanner();
    rig.Run(1);
    EXPECT_FALSE(rig.DirectBannerUp());
    EXPECT_FALSE(rig.direct.HasBannerView());
    EXPECT_EQ(rig.AdEvents("direct_banner", "load").size(), loadsBefore);

    // The wait is real time: it ends also while the game stands still.
    rig.rt.SetTimeScale(0);
    // Frames still pass real time at time scale 0. A wait counted in game time would never end
    // here, and the limit would fail the test.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.direct.doneCollapInterval; }, 26));
    rig.rt.SetTimeScale(1);
    logs = wp::Log::Next();
    rig.direct.ReloadBanner();
    EXPECT_FALSE(wp::Log::Contains("================== Show COLLAP", logs)) << "a reload writes neither line";
    EXPECT_FALSE(wp::Log::Contains("Loading banner ad.", logs));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.DirectBannerUp(); }, 2));
    EXPECT_TRUE(rig.direct.isBannerShowing);
}

TEST(DirectAdsManagerBanner, ItsRevenueIsReportedTwiceToAnalyticsAndOnceForAttribution)
{
    RigOptions o;
    o.inventory.formats["direct_banner"].revenueUsd = 0.00004;
    BannerRig rig(o);
    // Set before the load, because it must come back as mediation_network in the revenue report.
    rig.direct.AttributionCode = "house_direct_code";
    // Marked after the rig has put up the mediation banner, which keeps events from start-up out
    // of the counts.
    int64_t since = rig.rt.Events().Next();
    rig.direct.LoadBannerAds();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.DirectBannerUp(); }, 2));
    rig.Frames(3);
    std::vector<json> impressions;
    for (auto& e : rig.rt.Events().OfKind("analytics", since))
        if (e["name"] == "ad_impression" || e["name"] == "ad_impression_abi")
            impressions.push_back(e);
    ASSERT_EQ(impressions.size(), 2u);
    EXPECT_EQ(impressions[0]["name"], "ad_impression");
    EXPECT_EQ(impressions[1]["name"], "ad_impression_abi");
    json params = { { "ad_platform", "HouseAdsAdapter" }, { "ad_source", "HouseAds" }, { "ad_unit_name", "" },
        { "ad_format", "BANNER" }, { "value", 0.00004 }, { "currency", "USD" } };
    EXPECT_EQ(impressions[0]["params"], params);
    EXPECT_EQ(impressions[1]["params"], params);

    std::vector<json> reports;
    // Attribution events without a revenue field are skipped, so one report means one revenue
    // report.
    for (auto& e : rig.rt.Events().OfKind("attribution", since))
        if (e.contains("revenue"))
            reports.push_back(e);
    ASSERT_EQ(reports.size(), 1u);
    // Differs from the analytics parameters in two ways: it has a placement, and the value is
    // text, so 0.00004 becomes "4E-05". The number itself travels in the revenue field.
    EXPECT_EQ(reports[0]["params"],
        (json { { "ad_platform", "HouseAdsAdapter" }, { "ad_source", "HouseAds" }, { "ad_unit_name", "" },
            { "ad_format", "BANNER" }, { "placement", "" }, { "value", "4E-05" }, { "currency", "USD" } }));
    EXPECT_EQ(reports[0]["network"], "HouseAds");
    EXPECT_EQ(reports[0]["mediation_network"], "house_direct_code");
    EXPECT_DOUBLE_EQ(reports[0]["revenue"].get<double>(), 0.00004);
}

} // namespace
