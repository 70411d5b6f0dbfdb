/*
 * Each parameterised run shows one ad of one format and checks how its revenue is reported. The
 * configured revenue must come out as two analytics events with equal parameters and then as one
 * attribution report that carries the amount both as text and as a number. The rig records all of
 * them as events, which the test filters by kind, name and event number. A separate test takes
 * both reporting services away and checks that an interstitial still runs its callback.
 */
#include "AdsManagerTestRig.h"
#include "tests/support/JsonLines.h"

#include <fstream>

using namespace adstest;

namespace {

using wp::test::ReadJsonLines;

// One row per ad format: what goes into the rig (format, revenue, placement) and the exact texts
// expected in the reports. The text form of the revenue is written out by hand because the
// attribution report carries it as a string.
struct RevenueCase {
    const char* name;
    const char* format;
    double revenue;
    const char* serviceFormat;
    const char* adUnitId;
    const char* placement;
    const char* valueText;
};

void PrintTo(const RevenueCase& c, std::ostream* os) { *os << c.name; }

class AdsManagerRevenue : public ::testing::TestWithParam<RevenueCase> { };

TEST_P(AdsManagerRevenue, SixParametersTwiceThenTheAttributionReport)
{
    const auto& c = GetParam();
    RigOptions options;
    // The rig hands the inventory to the ad service in its constructor, so the revenue has to be
    // set before the rig is built.
    options.inventory.formats[c.format].revenueUsd = c.revenue;
    options.configure = [](AdsManager& m) {
        m.settings.MediationPlatformName = "HouseMax";
        m.settings.AttributionMediationNetwork = "house_max_code";
    };
    AdsRig rig(options);
    rig.manager->SetDone();
    // Waiting for all four formats keeps this step the same for each row and makes sure the show
    // call below finds a loaded ad.
    ASSERT_TRUE(rig.RunUntil([&] {
        return rig.InterstitialReady() && rig.RewardedReady() && !rig.AdEvents("mrec", "loaded").empty()
            && !rig.AdEvents("banner", "loaded").empty();
    }));
    // Taken after loading, so only events caused by the show are counted.
    int64_t since = rig.rt.Events().Next();
    const std::string format = c.format;
    if (format == "interstitial")
        rig.manager->ShowAdUnit([] { }, c.placement);
    else if (format == "rewarded")
        rig.manager->ShowRewardVideo([] { }, c.placement);
    else if (format == "banner")
        rig.manager->ShowBanner();
    else
        rig.manager->ShowMRECsCenter();
    rig.Frames(3);

    std::vector<json> impressions;
    for (auto& e : rig.rt.Events().OfKind("analytics", since))
        if (e["name"] == "ad_impression" || e["name"] == "ad_impression_abi")
            impressions.push_back(e);
    // Fatal on a wrong count, because the lines below index both entries.
    ASSERT_EQ(impressions.size(), 2u);
    EXPECT_EQ(impressions[0]["name"], "ad_impression");
    EXPECT_EQ(impressions[1]["name"], "ad_impression_abi");
    json params = { { "ad_platform", "HouseMax" }, { "ad_source", "HouseAds" }, { "ad_unit_name", c.adUnitId },
        { "ad_format", c.serviceFormat }, { "value", c.revenue }, { "currency", "USD" } };
    EXPECT_EQ(impressions[0]["params"], params);
    EXPECT_EQ(impressions[1]["params"], params);
    // "value" is a number, the others texts.
    EXPECT_TRUE(impressions[0]["params"]["value"].is_number_float());

    std::vector<json> reports;
    for (auto& e : rig.rt.Events().OfKind("attribution", since))
        if (e.contains("revenue"))
            reports.push_back(e);
    // Only revenue reports have a "revenue" key, which tells them from the plain named attribution
    // events.
    ASSERT_EQ(reports.size(), 1u);
    // The platform is spelled with a small h here although the setting says HouseMax, and the
    // comparison is case-sensitive.
    EXPECT_EQ(reports[0]["params"],
        (json { { "ad_platform", "houseMax" }, { "ad_source", "HouseAds" }, { "ad_unit_name", c.adUnitId },
            { "ad_format", c.serviceFormat }, { "placement", c.placement }, { "value", c.valueText }, { "currency", "USD" } }));
    EXPECT_DOUBLE_EQ(reports[0]["revenue"].get<double>(), c.revenue);
    EXPECT_EQ(reports[0]["currency"], "USD");
    EXPECT_EQ(reports[0]["network"], "HouseAds");
    EXPECT_EQ(reports[0]["mediation_network"], "house_max_code");

    // The same reached the files the services keep.
    auto analyticsLines = ReadJsonLines(rig.folder.path / "analytics.jsonl");
    // The file must be read while the rig is alive, since its folder is deleted with it.
    EXPECT_EQ(std::count_if(analyticsLines.begin(), analyticsLines.end(), [](const json& l) { return l["name"] == "ad_impression_abi"; }), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, AdsManagerRevenue,
    ::testing::Values(RevenueCase { "Interstitial", "interstitial", 0.012, "INTER", "house-interstitial", "select_call", "0.012" },
        RevenueCase { "Rewarded", "rewarded", 0.025, "REWARDED", "house-rewarded", "", "0.025" },
        // Small values keep the short exponent form.
        RevenueCase { "Banner", "banner", 0.00004, "BANNER", "house-banner", "", "4E-05" },
        RevenueCase { "Mrec", "mrec", 0.0009, "MREC", "house-mrec", "", "0.0009" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdsManagerRevenueReport, MissingServicesAreNoFailure)
{
    AdsRig rig;
    // Both services are replaced after the managers were created but before the rig runs its first
    // frame.
    rig.rt.GetServices().Provide<wp::AnalyticsService>(nullptr);
    rig.rt.GetServices().Provide<wp::AttributionService>(nullptr);
    rig.manager->SetDone();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.InterstitialReady(); }));
    int done = 0;
    rig.manager->ShowAdUnit([&] { ++done; }, "select_call");
    rig.Frames(3);
    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::InterstitialViewName));
    rig.Frames(2);
    EXPECT_EQ(done, 1);
}

} // namespace
