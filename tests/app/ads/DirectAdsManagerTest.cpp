/*
 * Takes DirectAdsManager through showing, closing, its own interval, a missing ad and repeated
 * load failures, using the rig's local ad network. The manager is reached through its static
 * instance, which exists once a rig has been built. It shares ResumeFromAds with AppOpenAdManager:
 * the flag is up while the interstitial is open and down after the close.
 */
#include "app/ads/AppOpenAdManager.h"
#include "app/ads/DirectAdsManager.h"
#include "tests/app/ads/AdsManagerTestRig.h"

#include <gtest/gtest.h>

namespace {

using adstest::AdsRig;
using adstest::RigOptions;

DirectAdsManager* Direct() { return DirectAdsManager::instance; }

TEST(DirectAdsManager, ShowsItsInterstitialThenKeepsItsOwnInterval)
{
    AdsRig rig;
    auto* direct = Direct();
    ASSERT_NE(direct, nullptr);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.service->CanShowDirectInterstitial(direct->InterAdUnitId); }, 5));
    int done = 0;
    direct->ShowAdInter([&] { ++done; });
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds) << "set before the user leaves for the ad";
    // The interval gate shuts as soon as the ad is shown, without waiting for the close.
    EXPECT_FALSE(direct->doneAdsInterval);
    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::DirectInterstitialViewName));
    rig.Frames(2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    EXPECT_TRUE(rig.manager->DoneAdsInterval()) << "the mediation gate is not touched";

    // Within the interval: no ad, the caller goes on at once, even with a fresh ad loaded.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.service->CanShowDirectInterstitial(direct->InterAdUnitId); }, 5));
    direct->ShowAdInter([&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(rig.AdEvents("direct_interstitial", "show").size(), 1u);
    ASSERT_TRUE(rig.RunUntil([&] { return direct->doneAdsInterval; }, 30));
    direct->ShowAdInter([&] { ++done; });
    // The count stays at 2 because this ad is still open and its callback waits for the close.
    EXPECT_EQ(done, 2) << "the gate opened again: the ad shows";
    EXPECT_EQ(rig.AdEvents("direct_interstitial", "show").size(), 2u);
}

TEST(DirectAdsManager, WithoutAnAdTheCallerGoesOnAtOnce)
{
    RigOptions o;
    o.beforeStart = [](wp::Runtime&, wp::Knobs& knobs) { knobs.Set("ads.direct_interstitial.fill", false); };
    AdsRig rig(o);
    int64_t logs = wp::Log::Next();
    int done = 0;
    Direct()->ShowAdInter([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(wp::Log::Contains("Interstitial ad is not ready yet.", logs));
    Direct()->ShowAdInterAsAOA([&] { ++done; });
    EXPECT_EQ(done, 2);
}

TEST(DirectAdsManager, FailedLoadsRetryWithTheBackOff)
{
    RigOptions o;
    // Without load time the gap between two loads is the retry delay alone.
    o.inventory.formats["direct_interstitial"].loadSeconds = 0;
    o.beforeStart = [](wp::Runtime&, wp::Knobs& knobs) { knobs.Set("ads.direct_interstitial.fill", false); };
    AdsRig rig(o);
    std::vector<double> loads;
    size_t seen = 0;
    // The condition doubles as a sampler: whenever the number of load events has grown, it notes
    // the time.
    rig.RunUntil([&] {
        auto n = rig.AdEvents("direct_interstitial", "load").size();
        if (n > seen) {
            seen = n;
            loads.push_back(rig.Now());
        }
        return loads.size() >= 8;
    }, 400);
    ASSERT_EQ(loads.size(), 8u);
    // Delays double from 2 and stop growing at 64. Eight loads give seven gaps, 190 in all, well
    // inside the limit of 400.
    std::vector<double> want { 2, 4, 8, 16, 32, 64, 64 };
    for (size_t i = 0; i + 1 < loads.size(); ++i)
        EXPECT_NEAR(loads[i + 1] - loads[i], want[i], 0.1) << "retry " << i + 1;
}

} // namespace
