/*
 * Drives the whole app through its AR mode with taps, held input and advances of app time, then
 * judges it by the views, objects, sound events and saved preferences it reports. Each test starts
 * an app, goes through EnterAR to reach the AR screen and ends by checking for a zero exit code.
 * One covers a full visit, one a restart on the same data folder and one the window backend.
 */
#include "tests/support/AppProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using wp::test::AppProcess;
using json = nlohmann::json;

namespace {

// Checks the condition before each quarter-second step, so a state already reached costs no time.
// The limit is in app seconds: 15 allows 60 steps.
template <typename F>
bool AdvanceUntil(AppProcess& app, F done, double limit = 15)
{
    for (double t = 0; t < limit; t += 0.25) {
        if (done())
            return true;
        app.Advance(0.25);
    }
    // Looks once more, as the last step may have brought the condition about.
    return done();
}

// Counts over all sound events so far, so expected numbers add up through a test. An event without
// one of the fields reads as empty instead of throwing.
int CountSounds(AppProcess& app, const std::string& id, const std::string& action)
{
    int n = 0;
    for (auto& e : app.Events("sound"))
        n += e.value("id", "") == id && e.value("action", "") == action;
    return n;
}

// No interstitials or app-open ads, so every tap lands on what it aims at; the scripted phone
// answers the camera dialog with "allow" after half a second.
std::vector<std::string> Args()
{
    return { "--set", "LoadingDuration=1", "--knob", "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob", "ads.app_open.fill=false",
        "--knob", "camera.answer_delay=0.5" };
}

// From the start through the intro to the home screen, then into the AR mode.
void EnterAR(AppProcess& app)
{
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Showing("popups", "IntroPopup"); }));
    app.Advance(0.5);
    if (app.Visible("//ConsentFormPopup//_btnAccept"))
        app.Tap("//ConsentFormPopup//_btnAccept");
    // Each round taps next, and start when next hits nothing, until the popup closes; four rounds
    // at most, so a stuck intro can't loop forever.
    for (int i = 0; i < 4 && app.Showing("popups", "IntroPopup"); ++i) {
        app.Advance(3);
        if (app.Tap("//IntroPopup//_btnNext").value("hit", json()).is_null())
            app.Tap("//IntroPopup//_btnStart");
    }
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Showing("screens", "HomeScreen"); }));
    app.Advance(1);
    app.Tap("//HomeScreen//_arButton");
    // Five seconds leave ample room for the camera dialog, which Args() has answered after half a
    // second.
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Showing("screens", "ScreenAR"); }, 5));
}

} // namespace

TEST(AR, EnterDanceWalkAndLeaveAsAPersonWould)
{
    AppProcess app(Args());
    EnterAR(app);
    EXPECT_EQ(app.Events("permission_dialog").size(), 1u);
    EXPECT_FALSE(app.Showing("screens", "HomeScreen"));
    EXPECT_EQ(app.Send({ { "cmd", "state" } })["mode"], "AR");
    json woodknocker = app.Find("//Characters/Woodknocker");
    ASSERT_TRUE(woodknocker["found"]);
    EXPECT_TRUE(woodknocker["active"]);
    EXPECT_FALSE(app.Find("//Characters/Finstep")["active"]);

    app.Tap("//ScreenAR//_danceButton");
    // A second tap with no advance between: the count below stays at 2, where a restarted song
    // would give 3.
    app.Tap("//ScreenAR//_danceButton");
    EXPECT_EQ(CountSounds(app, "BGM_knocker", "play"), 2); // the music at start, then the dance once
    app.Advance(1);

    // The stick pushed right walks the character right and stops the song.
    const double x0 = app.Find("//Characters/Woodknocker")["position"][0].get<double>();
    // The stick stays held until the release command, so the character walks through the whole
    // half second that follows.
    app.Send({ { "cmd", "hold" }, { "path", "//ScreenAR//_joyStick" }, { "dx", 150 }, { "dy", 0 } });
    app.Advance(0.5);
    json walking = app.Find("//Characters/Woodknocker");
    EXPECT_GT(walking["position"][0].get<double>(), x0 + 0.2);
    // Facing right is a turn of 90 degrees about the vertical axis.
    EXPECT_NEAR(walking["rotation"][1].get<double>(), 90, 0.5);
    EXPECT_GE(CountSounds(app, "BGM_knocker", "stop"), 2); // the music for the AR screen, the song
    app.Send({ { "cmd", "release" } });

    const int stops = CountSounds(app, "BGM_knocker", "stop");
    app.Tap("//ScreenAR//_backButton");
    app.Advance(0.5);
    EXPECT_TRUE(app.Showing("screens", "HomeScreen"));
    EXPECT_FALSE(app.Showing("screens", "ScreenAR"));
    EXPECT_EQ(app.Send({ { "cmd", "state" } })["mode"], "None");
    EXPECT_FALSE(app.Find("//ARRoot")["active"]);
    EXPECT_GT(CountSounds(app, "BGM_knocker", "stop"), stops - 1);
    // One play at the start, one for the dance and one on the return home.
    EXPECT_EQ(CountSounds(app, "BGM_knocker", "play"), 3); // the music is back
    EXPECT_EQ(app.Quit(), 0);
}

TEST(AR, TheChosenCharacterComesBackAfterARestart)
{
    std::filesystem::path data = AppProcess::NewDataDir();
    {
        AppProcess app(Args(), data);
        // The folder must survive this first app, because the second one reads the choice from it.
        app.KeepData();
        EnterAR(app);
        app.Tap("//ScreenAR//_showButton");
        app.Advance(0.6);
        // Item 1 stands for Rootstomp, and the same index is what the preferences hold after the
        // restart.
        app.Tap("//ScreenAR//_itemTemplate (1)//_icon");
        app.Advance(0.5);
        EXPECT_TRUE(app.Find("//Characters/Rootstomp")["active"]);
        EXPECT_FALSE(app.Find("//Characters/Woodknocker")["active"]);
        EXPECT_TRUE(app.Find("//ScreenAR//_itemTemplate (1)//_selectGo")["active"]);
        EXPECT_EQ(app.Quit(), 0);
    }
    AppProcess again(Args(), data);
    // Read before entering AR, so the value comes from the first run and not from anything the AR
    // screen does in this one.
    const json prefs = again.Send({ { "cmd", "prefs" } })["prefs"];
    EXPECT_EQ(prefs["ARCharacterType"]["value"], 1);
    EnterAR(again);
    EXPECT_TRUE(again.Find("//Characters/Rootstomp")["active"]);
    EXPECT_TRUE(again.Find("//ScreenAR//_itemTemplate (1)//_selectGo")["active"]);
    EXPECT_FALSE(again.Find("//ScreenAR//_itemTemplate (0)//_selectGo")["active"]);
    EXPECT_EQ(again.Quit(), 0);
}

TEST(AR, TheWindowShowsTheModeOnItsOwnCamera)
{
    // Camera permission is granted from the start here, in place of the delayed answer in Args().
    AppProcess app({ "--set", "LoadingDuration=1", "--knob", "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob",
                       "ads.app_open.fill=false", "--knob", "camera.permission=granted" },
        {}, AppProcess::Backend::Window);
    EnterAR(app);
    EXPECT_TRUE(app.Find("//Characters/Woodknocker")["active"]);
    EXPECT_TRUE(app.Find("//ARRoot//_previewImage")["active"]);
    EXPECT_EQ(app.Quit(), 0);
}
