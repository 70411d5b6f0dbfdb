// The tour driver against a scripted phone: what the screen shows is a set of visible paths, and
// each tap may change it. Declining a call taps, and so does closing the ad after it; a tap that
// first declines a ringing call must therefore never start another decline from inside the first,
// whatever the screen does (a call that cannot be declined once ran the tour into itself until its
// stack ran out).
#include "app/tour/TourDriver.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHost.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kRinging = "//SingleCallPopup//_phoneRingStep//_btnDecline";
const std::string kDecline = "//SingleCallPopup//_btnDecline";
const std::string kEndedClose = "//SingleCallPopup//_callEndedStep//_btnClose";
const std::string kAd = "//AdsInterstitial";
const std::string kAdClose = "//AdsInterstitial//Close";
const std::string kTarget = "//HomeScreen//_soundBoardButton";

// A phone screen for the tour's commands: find, views, tap, advance, screenshot.
struct ScriptedScreen {
    std::set<std::string> visible;
    // What a tap on a path does to the screen; taps on other paths change nothing.
    std::map<std::string, std::function<void(ScriptedScreen&)>> onTap;
    std::vector<std::string> taps;
    double seconds { 0 };

    void Register(wp::CommandRegistry& registry)
    {
        registry.Add("find", [this](const nlohmann::json& req, wp::AutomationContext&) -> nlohmann::json {
            const bool shown = visible.count(req.at("path").get<std::string>()) > 0;
            return { { "found", shown }, { "visible", shown }, { "alpha", shown ? 1.0 : 0.0 } };
        });
        registry.Add("views", [this](const nlohmann::json&, wp::AutomationContext&) -> nlohmann::json {
            const bool call = visible.count(kDecline) || visible.count(kEndedClose);
            return { { "popups", { { "SingleCallPopup", { { "showing", call } } } } },
                { "screens", { { "HomeScreen", { { "showing", true } } } } } };
        });
        registry.Add("tap", [this](const nlohmann::json& req, wp::AutomationContext&) -> nlohmann::json {
            const std::string path = req.at("path").get<std::string>();
            taps.push_back(path);
            if (auto it = onTap.find(path); it != onTap.end())
                it->second(*this);
            return nlohmann::json::object();
        });
        registry.Add("advance", [this](const nlohmann::json& req, wp::AutomationContext&) -> nlohmann::json {
            seconds += req.at("seconds").get<double>();
            return nlohmann::json::object();
        });
        registry.Add("screenshot", [](const nlohmann::json&, wp::AutomationContext&) { return nlohmann::json::object(); });
    }

    int TapsOn(const std::string& path) const { return static_cast<int>(std::count(taps.begin(), taps.end(), path)); }
};

struct RingingCallCase {
    const char* name;
    // The call rings under an interstitial whose close button comes up only after a while.
    bool underAd;
    // Taps on the decline button reach it (false: something above it takes them).
    bool declineWorks;
    int declineTaps;
};

void PrintTo(const RingingCallCase& c, std::ostream* os) { *os << c.name; }

class TourDriverRingingCall : public ::testing::TestWithParam<RingingCallCase> { };

} // namespace

TEST_P(TourDriverRingingCall, ATapDeclinesTheCallAtMostOnceAndThenTapsItsTarget)
{
    const RingingCallCase& c = GetParam();
    wp::test::AutomationRig rig;
    wp::test::TempDir dir("wp-tour-driver");
    ScriptedScreen screen;
    screen.Register(rig.registry);
    screen.visible = { kRinging, kDecline, kTarget };
    if (c.underAd)
        screen.visible.insert({ kAd, kAdClose });
    if (c.declineWorks)
        screen.onTap[kDecline] = [](ScriptedScreen& s) {
            s.visible.erase(kRinging);
            s.visible.erase(kDecline);
            s.visible.insert(kEndedClose);
        };
    screen.onTap[kEndedClose] = [](ScriptedScreen& s) { s.visible.erase(kEndedClose); };
    // The ad's close button hides only the ad: the call is still there under it.
    screen.onTap[kAdClose] = [](ScriptedScreen& s) {
        s.visible.erase(kAd);
        s.visible.erase(kAdClose);
    };

    TourDriver tour(rig.server, dir.path);
    EXPECT_TRUE(tour.Tap(kTarget));

    ASSERT_FALSE(screen.taps.empty());
    EXPECT_EQ(screen.taps.back(), kTarget) << "the tap meant for the screen comes last";
    EXPECT_EQ(screen.TapsOn(kTarget), 1);
    EXPECT_EQ(screen.TapsOn(kDecline), c.declineTaps);
    EXPECT_LE(screen.TapsOn(kAdClose), 1);
    EXPECT_LE(screen.taps.size(), 4u);
    EXPECT_LT(screen.seconds, 60) << "a tap does not wait for minutes";
}

INSTANTIATE_TEST_SUITE_P(Cases, TourDriverRingingCall,
    ::testing::Values(RingingCallCase { "DeclinedAndClosed", false, true, 1 },
        RingingCallCase { "UnderAnInterstitial", true, true, 1 },
        RingingCallCase { "DeclineButtonCovered", false, false, 1 },
        RingingCallCase { "DeclineButtonCoveredUnderAnInterstitial", true, false, 1 }),
    [](const ::testing::TestParamInfo<RingingCallCase>& info) { return std::string(info.param.name); });

TEST(TourDriverBackHome, ACallThatCannotBeDeclinedDoesNotKeepTheDriverDecliningForever)
{
    wp::test::AutomationRig rig;
    wp::test::TempDir dir("wp-tour-driver");
    ScriptedScreen screen;
    screen.Register(rig.registry);
    // Rings under an interstitial, and nothing the driver taps ever ends it.
    screen.visible = { kRinging, kDecline, kAd, kAdClose };

    TourDriver tour(rig.server, dir.path);
    tour.BackHome();
    EXPECT_TRUE(tour.DeclineIncomingCall());

    EXPECT_LE(screen.taps.size(), 8u);
    EXPECT_LT(screen.seconds, 120);
}
