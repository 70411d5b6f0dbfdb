#include "tests/support/AppProcess.h"
#include "tests/support/ParamNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using nlohmann::json;
using wp::test::AppProcess;

namespace {

namespace fs = std::filesystem;

// The shipped remote values with app-open ads switched off, served from a file for one test.
class AppOpenOffRemote {
public:
    AppOpenOffRemote()
        : _dir(AppProcess::NewDataDir())
    {
        json doc = { { "app_open_on_off", false }, { "ads_interval", 25 }, { "show_mrec", true },
            { "native_ad_on_off", true }, { "mrec_collap_life_time", 5 }, { "mrec_collap_reload_time", 25 },
            { "native_ad_intro_on_off", true }, { "native_ad_inter_on_off", true } };
        std::ofstream(_dir / "remote.json") << doc.dump();
    }
    ~AppOpenOffRemote()
    {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    std::string Url() const { return "file://" + (_dir / "remote.json").string(); }

private:
    fs::path _dir;
};

std::string Scene(AppProcess& app) { return app.Send({ { "cmd", "state" } })["scene"]; }

size_t AppOpen(AppProcess& app, const std::string& action)
{
    size_t n = 0;
    for (auto& e : app.Events("ad"))
        n += e["format"] == "app_open" && e["action"] == action;
    return n;
}

bool AdUp(AppProcess& app) { return app.Find("//AdsAppOpen").value("visible", false); }

bool AdvanceUntil(AppProcess& app, const std::function<bool()>& done, double limit)
{
    for (double t = 0; t < limit; t += 0.1) {
        if (done())
            return true;
        app.Advance(0.1);
    }
    return done();
}

// Runs frames until the remote values have been fetched and applied (they are read from their
// file by a worker, in real time); false if they never are.
bool WaitForRemoteValues(AppProcess& app)
{
    for (int i = 0; i < 600; ++i) {
        if (app.HasLog("Fetch completed successfully!"))
            return true;
        app.Send({ { "cmd", "settle" }, { "timeout", 5 } });
        app.Send({ { "cmd", "frames" }, { "n", 1 } });
    }
    return app.HasLog("Fetch completed successfully!");
}

void PauseAndResume(AppProcess& app)
{
    app.Send({ { "cmd", "pause" } });
    app.Send({ { "cmd", "resume" } });
    app.Send({ { "cmd", "frames" }, { "n", 3 } });
}

enum class Setup { Fill, NoFill, RemoteOff, Debug };

struct AppOpenCase {
    const char* name;
    Setup setup;
    bool shows;    // at the end of loading and on return to the app
};
void PrintTo(const AppOpenCase& c, std::ostream* os) { *os << c.name; }

class AppOpenAd : public ::testing::TestWithParam<AppOpenCase> { };

} // namespace

TEST_P(AppOpenAd, AtTheEndOfLoadingAndOnReturnToTheApp)
{
    const auto& c = GetParam();
    AppOpenOffRemote remote;
    // No other full-screen ad, so every app-open ad comes from the loading scene or the return.
    // Game time stands still until the remote values are in, so the loading (4 s of game time)
    // cannot end before they arrive however long the worker takes on a loaded machine. The
    // app-open ad loads meanwhile, on real time, as it would.
    std::vector<std::string> args = { "--set", "LoadingDuration=4", "--set", "ConsentRequired=false", "--knob",
        "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob", "time_scale=0" };
    if (c.setup == Setup::NoFill)
        args.insert(args.end(), { "--knob", "ads.app_open.fill=false" });
    if (c.setup == Setup::RemoteOff)
        args.insert(args.end(), { "--set", "RemoteConfigURL=" + remote.Url() });
    if (c.setup == Setup::Debug)
        args.insert(args.end(), { "--set", "AdsDebug=true" });
    AppProcess app(args);
    ASSERT_TRUE(WaitForRemoteValues(app));
    // And the first app-open load, which the settle above may not have waited out.
    app.Send({ { "cmd", "settle" }, { "timeout", 5 } });
    ASSERT_EQ(Scene(app), "Loading_Wobblepop_AR");
    app.Send({ { "cmd", "set" }, { "key", "time_scale" }, { "value", 1 } });

    ASSERT_TRUE(AdvanceUntil(app, [&] { return Scene(app) == "Home_Wobblepop_AR"; }, 10));
    EXPECT_EQ(AppOpen(app, "show"), c.shows ? 1u : 0u);
    EXPECT_EQ(AdUp(app), c.shows) << "the home scene opens under the ad at its paid event";
    if (c.shows) {
        app.Advance(2.5);
        ASSERT_TRUE(app.Tap("//AdsAppOpen//Close")["ok"]);
        app.Advance(0.2);
        EXPECT_FALSE(AdUp(app));
        // The next ad is loaded after the close.
        ASSERT_TRUE(AdvanceUntil(app, [&] { return AppOpen(app, "loaded") == 2; }, 5));
    } else {
        app.Advance(4);
    }
    if (c.setup == Setup::NoFill) {
        EXPECT_EQ(AppOpen(app, "load"), 3u) << "three tries in a row, then no more by themselves";
        EXPECT_EQ(AppOpen(app, "load_failed"), 3u);
    }

    PauseAndResume(app);
    EXPECT_TRUE(app.HasLog("=== CHECK TrueTrueTrueTrue"));
    EXPECT_EQ(AppOpen(app, "show"), c.shows ? 2u : 0u);
    EXPECT_EQ(AdUp(app), c.shows);
    if (c.setup == Setup::NoFill)
        EXPECT_EQ(AppOpen(app, "load"), 3u);
    EXPECT_EQ(app.Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Setups, AppOpenAd,
    ::testing::Values(AppOpenCase { "Fill", Setup::Fill, true }, AppOpenCase { "NoFillThreeTimes", Setup::NoFill, false },
        AppOpenCase { "RemoteSwitchOff", Setup::RemoteOff, false }, AppOpenCase { "Debug", Setup::Debug, false }),
    wp::test::PrintedName {});

// A trip to the Wi-Fi settings from the no-internet notice is a trip to the system: no app-open
// ad greets the user on that return, but the next return from the background gets one again.
TEST(AppOpenAdAfterWifiSettings, TheReturnFromThemShowsNoAdAndTheNextReturnDoes)
{
    AppProcess app({ "--set", "LoadingDuration=4", "--set", "ConsentRequired=false", "--knob",
        "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob", "time_scale=0" });
    ASSERT_TRUE(WaitForRemoteValues(app));
    app.Send({ { "cmd", "settle" }, { "timeout", 5 } });
    app.Send({ { "cmd", "set" }, { "key", "time_scale" }, { "value", 1 } });
    ASSERT_TRUE(AdvanceUntil(app, [&] { return Scene(app) == "Home_Wobblepop_AR"; }, 10));
    ASSERT_EQ(AppOpen(app, "show"), 1u);
    app.Advance(2.5);
    ASSERT_TRUE(app.Tap("//AdsAppOpen//Close")["ok"]);
    ASSERT_TRUE(AdvanceUntil(app, [&] { return AppOpen(app, "loaded") == 2; }, 5));

    app.Send({ { "cmd", "set" }, { "key", "internet" }, { "value", 0 } });
    app.Send({ { "cmd", "frames" }, { "n", 1 } });
    ASSERT_TRUE(app.Tap("//NoInternetPopup//_okButton")["ok"]);
    app.Send({ { "cmd", "pause" } });
    app.Send({ { "cmd", "set" }, { "key", "internet" }, { "value", 2 } });
    app.Send({ { "cmd", "resume" } });
    app.Send({ { "cmd", "frames" }, { "n", 3 } });
    EXPECT_EQ(AppOpen(app, "show"), 1u) << "back from the Wi-Fi settings: no ad";
    EXPECT_FALSE(AdUp(app));

    app.Advance(1);
    PauseAndResume(app);
    EXPECT_EQ(AppOpen(app, "show"), 2u) << "the next return from the background shows the ad again";
    EXPECT_TRUE(AdUp(app));
}
