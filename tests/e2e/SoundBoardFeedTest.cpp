/*
 * Drives the real app through AppProcess from start to home screen, then checks two places reached
 * from there: the sound board and the video list. Taps go in by node path, and results are read
 * back from nodes, stored preferences and the event log. App time moves on only when a test
 * advances it, so waiting means stepping and looking again. Both tests pass a data folder by hand
 * and remove it at the end, once to carry a choice over a restart and once to start from a
 * prepared user.
 */
#include "app/data/Base64.h"
#include "tests/support/AppProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using nlohmann::json;
using wp::test::AppProcess;

namespace {

// No interstitial, app-open or consent in the way, and a short loading.
std::vector<std::string> QuietArgs()
{
    return { "--set", "LoadingDuration=0.5", "--knob", "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob", "ads.app_open.fill=false", "--knob",
        "ads.app_open.fill=false", "--set", "ConsentRequired=false" };
}

// Looks first, then steps a quarter of a second at a time. The limit counts advanced app seconds,
// so the default of 15 allows 60 steps.
bool Until(AppProcess& app, const std::function<bool()>& done, double limit = 15)
{
    for (double t = 0; t < limit; t += 0.25) {
        if (done())
            return true;
        app.Advance(0.25);
    }
    // One last look, since the final step may be the one that met the condition.
    return done();
}

// From a fresh start to the home screen, through the intro as a person goes.
void ReachHome(AppProcess& app)
{
    // A failed assertion leaves only this helper; the calling test is marked failed but goes on.
    ASSERT_TRUE(Until(app, [&] { return app.Showing("popups", "IntroPopup"); }));
    // Six rounds bound the loop, so an intro that never closes ends in the assertion below and not
    // in a hang.
    for (int i = 0; i < 6 && app.Showing("popups", "IntroPopup"); ++i) {
        app.Advance(2.6);
        // A node or field that is missing counts as not visible, and the tap then goes to the next
        // button.
        if (app.Find("//IntroPopup//_btnStart").value("visible", false))
            app.Tap("//IntroPopup//_btnStart");
        else
            app.Tap("//IntroPopup//_btnNext");
    }
    ASSERT_TRUE(Until(app, [&] { return app.Showing("screens", "HomeScreen"); }));
    app.Advance(0.5);
}

std::vector<json> BoardSounds(AppProcess& app)
{
    std::vector<json> out;
    // An event without a channel yields null, which never equals the name, so it is left out.
    for (auto& e : app.Events("sound"))
        if (e.value("channel", json()) == "MusicPlayer")
            out.push_back(e);
    return out;
}

// A data folder whose stored user has finished a first video call.
std::filesystem::path DataAfterFirstCall()
{
    auto dir = AppProcess::NewDataDir();
    const std::string user = R"({"IsDoneVideoCall":true})";
    // The user record is stored as Base64 text of its JSON, inside a typed preference entry.
    json prefs = { { "UserData", { { "type", "string" }, { "value", Base64::Encode(user) } } } };
    std::ofstream(dir / "prefs.json") << prefs.dump();
    return dir;
}

} // namespace

TEST(SoundBoardE2E, AChosenSongPlaysOnTheBoardsChannelAndIsRememberedAfterARestart)
{
    std::filesystem::path data;
    {
        AppProcess app(QuietArgs());
        ReachHome(app);
        app.Tap("//HomeScreen//_soundBoardButton");
        ASSERT_TRUE(Until(app, [&] { return app.Showing("screens", "MusicPlayerSpace.MusicPlayerScreen"); }));
        EXPECT_EQ(app.Send({ { "cmd", "state" } })["mode"], "MusicPlayer");
        json hit = app.Tap("//MusicPlayerSpace.MusicPlayerScreen//_itemTemplate (1)//_bgImage");
        ASSERT_TRUE(hit["hit"].is_string()) << hit.dump();
        app.Advance(1.5);
        auto sounds = BoardSounds(app);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back()["action"], "play");
        EXPECT_EQ(sounds.back()["id"], "Stomp_Stomp");
        EXPECT_EQ(app.Find("//MusicPlayerSpace.MusicPlayerScreen//_startTimeText")["text"], "00:01");
        EXPECT_EQ(app.Send({ { "cmd", "prefs" } })["prefs"]["CurrentSong"]["value"], 1);
        // Keeps the folder past the end of this process, because the second one starts on it.
        app.KeepData();
        data = app.DataDir();
        app.Quit();
    }
    AppProcess again(QuietArgs(), data);
    ReachHome(again);
    // The board is not opened this time: its row is looked up while the home screen shows.
    json row = again.Find("//MusicPlayerSpace.MusicPlayerScreen//_itemTemplate (1)//_bgImage");
    EXPECT_EQ(row["color"], json::array({ 255, 235, 4, 255 }));
    EXPECT_TRUE(BoardSounds(again).empty()) << "remembered, not played";
    std::filesystem::remove_all(data);
}

TEST(FeedE2E, TheFeedListPlaysAVideoAndALockedNextAsks)
{
    const auto data = DataAfterFirstCall();
    AppProcess app(QuietArgs(), data);
    ReachHome(app);
    app.Tap("//HomeScreen//ClickZezIza");
    ASSERT_TRUE(Until(app, [&] { return app.Showing("screens", "ZezIzaScreen"); }));
    // The lock on item 3 matters below: stepping on from item 2 must ask instead of play.
    EXPECT_EQ(app.Find("//ZezIzaScreen//_cellItem (3)//_goLock")["active"], true);

    app.Tap("//ZezIzaScreen//_cellItem (2)//_imgThumbnail");
    // The clip opens on a worker thread: let it, however long the machine takes.
    ASSERT_EQ(app.Send({ { "cmd", "settle" }, { "timeout", 120 } })["pending"], 0);
    app.Advance(1);
    EXPECT_EQ(app.Find("//ZezIzaScreen//_goSubContent")["active"], true);
    bool played = false;
    for (auto& e : app.Events("video"))
        played |= e["action"] == "play" && e["source"] == "Finstep_Beach_Shuffle.mp4";
    EXPECT_TRUE(played);

    app.Tap("//ZezIzaScreen//_btnNext");
    app.Advance(0.5);
    EXPECT_TRUE(app.Showing("popups", "UnlockVideoPopup"));
    EXPECT_EQ(app.Find("//UnlockVideoPopup//_txtVideoName")["text"], "Nibblewhisk Cheese Disco");
    // The popup is closed first, so that the back button is tapped on the screen itself.
    app.Tap("//UnlockVideoPopup//_btnClose");
    app.Tap("//ZezIzaScreen//_btnBack");
    app.Advance(0.2);
    EXPECT_EQ(app.Find("//ZezIzaScreen//_goMainContent")["active"], true);
    app.Quit();
    std::filesystem::remove_all(data);
}
