#include "tests/support/AppProcess.h"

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

// A remote configuration document served from a file for one test.
class RemoteFile {
public:
    explicit RemoteFile(bool lastIntroPageOn)
        : _dir(AppProcess::NewDataDir())
    {
        json doc = { { "app_open_on_off", true }, { "ads_interval", 25 }, { "show_mrec", true },
            { "native_ad_on_off", true }, { "mrec_collap_life_time", 5 }, { "mrec_collap_reload_time", 25 },
            { "native_ad_intro_on_off", lastIntroPageOn }, { "native_ad_inter_on_off", true } };
        std::ofstream(_dir / "remote.json") << doc.dump();
    }
    ~RemoteFile()
    {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    std::string Url() const { return "file://" + (_dir / "remote.json").string(); }

private:
    fs::path _dir;
};

bool Showing(AppProcess& app, const std::string& view)
{
    const json views = app.Send({ { "cmd", "views" } });
    for (const char* kind : { "screens", "popups" })
        if (views[kind].contains(view))
            return views[kind][view]["showing"].get<bool>();
    return false;
}

bool Active(AppProcess& app, const std::string& path)
{
    json found = app.Find(path);
    return found.value("found", false) && found.value("active", false);
}

// The replies are kept in locals before their members are walked: a range over a member of a
// temporary reply would outlive the reply.
std::vector<std::string> LogTexts(AppProcess& app)
{
    const json reply = app.Send({ { "cmd", "logs" }, { "since", 0 } });
    std::vector<std::string> texts;
    for (auto& l : reply["lines"])
        texts.push_back(l["text"].get<std::string>());
    return texts;
}

bool HasLogContaining(AppProcess& app, const std::string& part)
{
    for (auto& text : LogTexts(app))
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

int CountLog(AppProcess& app, const std::string& text)
{
    int n = 0;
    for (auto& t : LogTexts(app))
        n += t == text;
    return n;
}

std::vector<json> EventsOf(AppProcess& app, const std::string& kind)
{
    const json reply = app.Send({ { "cmd", "events" }, { "since", 0 } });
    std::vector<json> out;
    for (auto& e : reply["events"])
        if (e["kind"] == kind)
            out.push_back(e);
    return out;
}

// Runs frames in steps of 0.1 s until the condition holds; false after `limit` seconds.
bool AdvanceUntil(AppProcess& app, const std::function<bool()>& done, double limit = 10)
{
    for (double t = 0; t < limit; t += 0.1) {
        if (done())
            return true;
        app.Advance(0.1);
    }
    return done();
}

std::vector<std::string> IntroSteps(AppProcess& app)
{
    std::vector<std::string> steps;
    for (auto& e : EventsOf(app, "analytics"))
        if (e["name"] == "step_intro")
            steps.push_back(e["params"]["step"].get<std::string>());
    return steps;
}

// The loading lasts long enough for the ad service to have made its MREC before the intro asks
// for it above its buttons.
constexpr const char* kLoading = "LoadingDuration=1.5";

// Arguments of a run that shows no interstitial, so that each step lands where it is expected.
std::vector<std::string> QuietArgs(std::vector<std::string> more = {})
{
    std::vector<std::string> args = { "--set", kLoading, "--knob", "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob", "ads.app_open.fill=false",
        "--knob", "ads.app_open.fill=false" };
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A first start asks for ad consent over everything; a person answers it.
void AnswerConsent(AppProcess& app)
{
    if (app.Find("//ConsentFormPopup//_btnAccept").value("visible", false)) {
        app.Advance(0.5); // its panel pops in
        app.Tap("//ConsentFormPopup//_btnAccept");
    }
}

// Waits for the intro of a fresh start and for the remote values of this run.
void ReachIntro(AppProcess& app)
{
    ASSERT_TRUE(AdvanceUntil(app, [&] { return Showing(app, "IntroPopup"); }));
    // The fetch reads its file on a worker thread, in real time: let background work finish.
    ASSERT_TRUE(AdvanceUntil(app, [&] {
        app.Send({ { "cmd", "settle" }, { "timeout", 1 } });
        return HasLogContaining(app, "Remote data loaded and ready");
    }));
    app.Advance(0.5);
    AnswerConsent(app);
    ASSERT_FALSE(app.Find("//ConsentFormPopup").value("visible", false));
}

// Next comes back from the right 1.5 s after each page turn; a person taps it once it is there.
json TapNext(AppProcess& app)
{
    app.Advance(1.6);
    return app.Tap("//IntroPopup//_btnNext");
}

void CloseIntroWithStart(AppProcess& app)
{
    app.Advance(2.6); // Start rises 2 s after the last page shows
    json hit = app.Tap("//IntroPopup//_btnStart");
    ASSERT_EQ(hit.value("hit", json()).is_string(), true) << hit.dump();
}

} // namespace

TEST(HomeIntro, StartRunsTheLoadingThenTheIntroThenTheHomeScreen)
{
    RemoteFile remote(true);
    AppProcess app(QuietArgs({ "--set", "RemoteConfigURL=" + remote.Url() }));
    EXPECT_EQ(app.Send({ { "cmd", "state" } })["scene"], "Loading_Wobblepop_AR");
    ReachIntro(app);
    EXPECT_EQ(app.Send({ { "cmd", "state" } })["scene"], "Home_Wobblepop_AR");
    EXPECT_FALSE(Showing(app, "HomeScreen"));
    EXPECT_TRUE(Active(app, "//IntroPopup//_introImageList (0)"));
    EXPECT_FALSE(Active(app, "//IntroPopup//_introImageList (1)"));
    EXPECT_FALSE(app.Find("//IntroPopup//Title")["text"].get<std::string>().empty());

    TapNext(app);
    TapNext(app);
    CloseIntroWithStart(app);
    EXPECT_FALSE(Showing(app, "IntroPopup"));
    EXPECT_TRUE(Showing(app, "HomeScreen"));
    json call = app.Find("//HomeScreen//ClickCall");
    EXPECT_TRUE(call["visible"].get<bool>());
    EXPECT_TRUE(call["touchable"].get<bool>());
    EXPECT_EQ(app.Quit(), 0);
}

TEST(HomeIntro, WithTheLastPageSwitchedOffTheSecondNextClosesTheIntro)
{
    RemoteFile remote(false);
    AppProcess app(QuietArgs({ "--set", "RemoteConfigURL=" + remote.Url() }));
    ReachIntro(app);
    TapNext(app);
    EXPECT_TRUE(Showing(app, "IntroPopup"));
    EXPECT_TRUE(Active(app, "//IntroPopup//_introImageList (1)"));
    TapNext(app);
    app.Advance(0.2);
    EXPECT_FALSE(Showing(app, "IntroPopup"));
    EXPECT_TRUE(Showing(app, "HomeScreen"));
    EXPECT_FALSE(Active(app, "//IntroPopup//_introImageList (2)"));
    EXPECT_EQ(IntroSteps(app), (std::vector<std::string> { "1", "2" }));
}

TEST(HomeIntro, WithTheLastPageSwitchedOnOnlyStartClosesTheIntro)
{
    RemoteFile remote(true);
    AppProcess app(QuietArgs({ "--set", "RemoteConfigURL=" + remote.Url() }));
    ReachIntro(app);
    TapNext(app);
    TapNext(app);
    EXPECT_TRUE(Showing(app, "IntroPopup"));
    EXPECT_TRUE(Active(app, "//IntroPopup//_introImageList (2)"));
    // Next on the last page (before Start takes its place) leaves it there.
    json hit = TapNext(app);
    EXPECT_EQ(hit["hit"], "Canvas/Popup/IntroPopup/Controls/_btnNext");
    app.Advance(0.5);
    EXPECT_TRUE(Showing(app, "IntroPopup"));
    EXPECT_TRUE(Active(app, "//IntroPopup//_introImageList (2)"));
    EXPECT_EQ(IntroSteps(app), (std::vector<std::string> { "1", "2" }));

    CloseIntroWithStart(app);
    EXPECT_FALSE(Showing(app, "IntroPopup"));
    EXPECT_TRUE(Showing(app, "HomeScreen"));
}

TEST(HomeIntro, TheFeedBeforeAFinishedVideoCallOpensTheLockedPopup)
{
    RemoteFile remote(false);
    AppProcess app(QuietArgs({ "--set", "RemoteConfigURL=" + remote.Url() }));
    ReachIntro(app);
    TapNext(app);
    TapNext(app);
    ASSERT_TRUE(AdvanceUntil(app, [&] { return Showing(app, "HomeScreen"); }));
    EXPECT_TRUE(app.Find("//HomeScreen//_goLockZezIza")["visible"].get<bool>());

    app.Tap("//HomeScreen//ClickZezIza");
    EXPECT_TRUE(Showing(app, "CannotZezizaPopup"));
    EXPECT_TRUE(Showing(app, "HomeScreen"));
    EXPECT_FALSE(HasLogContaining(app, "Invalid screen ZezIzaScreen"));
    app.Advance(0.5); // the panel pops in
    EXPECT_NEAR(app.Find("//CannotZezizaPopup//_panel")["scale"][0].get<double>(), 1, 1e-4);
    // The popup takes every touch beside its panel: the home screen behind it cannot be pressed.
    json beside = app.Send({ { "cmd", "tap_at" }, { "x", 40 }, { "y", 1000 } });
    EXPECT_EQ(beside["hit"], "Canvas/Popup/CannotZezizaPopup/Dim");
    EXPECT_TRUE(Showing(app, "CannotZezizaPopup"));
    app.Tap("//CannotZezizaPopup//_btnConfirm");
    EXPECT_FALSE(Showing(app, "CannotZezizaPopup"));
    EXPECT_TRUE(Showing(app, "HomeScreen"));
}

TEST(HomeIntro, ASecondARPressWhileTheFirstIsPendingDoesNothing)
{
    RemoteFile remote(false);
    // Interstitials fill here: the "select_AR" one keeps the first press pending while it shows.
    AppProcess app({ "--set", kLoading, "--set", "RemoteConfigURL=" + remote.Url(), "--knob",
        "ads.app_open.fill=false", "--knob", "ads.interstitial.load_seconds=0.2" });
    ReachIntro(app);
    TapNext(app);
    TapNext(app);
    // The intro's close may come with its own interstitial: close it like a person.
    ASSERT_TRUE(AdvanceUntil(app, [&] {
        if (app.Find("//AdsInterstitial//Close").value("visible", false))
            app.Tap("//AdsInterstitial//Close");
        return Showing(app, "HomeScreen");
    }));
    app.Advance(26); // past the pause between full-screen ads

    app.Tap("//HomeScreen//_arButton");
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Find("//AdsInterstitial").value("visible", false); }, 3));
    json second = app.Tap("//HomeScreen//_arButton");
    EXPECT_NE(second["hit"], "Canvas/Screen/HomeScreen/Tiles/_arButton");
    app.Advance(1);
    ASSERT_TRUE(AdvanceUntil(app, [&] {
        if (app.Find("//AdsInterstitial//Close").value("visible", false))
            app.Tap("//AdsInterstitial//Close");
        return !app.Find("//AdsInterstitial").value("visible", false);
    }));
    app.Advance(0.5);
    EXPECT_EQ(CountLog(app, "===Show Full Ads: select_AR"), 1);
    // One entry: the camera permission is asked once, then the AR screen replaces the home screen.
    ASSERT_TRUE(AdvanceUntil(app, [&] { return Showing(app, "ScreenAR"); }));
    EXPECT_EQ(app.Events("permission_dialog").size(), 1u);
    EXPECT_FALSE(Showing(app, "NoPermissionPopup"));
    EXPECT_FALSE(Showing(app, "HomeScreen"));
    EXPECT_EQ(app.Send({ { "cmd", "state" } })["mode"], "AR");
}

TEST(HomeIntro, MusicSwitchedOffStaysSilentAfterARestart)
{
    RemoteFile remote(false);
    fs::path data = AppProcess::NewDataDir();
    {
        AppProcess app(QuietArgs({ "--set", "RemoteConfigURL=" + remote.Url() }), data);
        ReachIntro(app);
        TapNext(app);
        TapNext(app);
        ASSERT_TRUE(AdvanceUntil(app, [&] { return Showing(app, "HomeScreen"); }));
        app.Tap("//HomeScreen//_btnSetting");
        ASSERT_TRUE(Showing(app, "SettingsPopup"));
        app.Advance(0.5);
        app.Tap("//SettingsPopup//_musicButton");
        EXPECT_EQ(app.Quit(), 0);
    }
    AppProcess app(QuietArgs({ "--set", "RemoteConfigURL=" + remote.Url() }), data);
    ASSERT_TRUE(AdvanceUntil(app, [&] { return Showing(app, "IntroPopup"); }));
    app.Advance(0.2);
    std::vector<json> music;
    for (auto& e : EventsOf(app, "sound"))
        if (e["id"] == "BGM_knocker" && e["action"] == "play")
            music.push_back(e);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_TRUE(music[0]["muted"].get<bool>());
    app.Quit();
    std::error_code ec;
    fs::remove_all(data, ec);
}
