#include "tests/support/AppProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using nlohmann::json;
using wp::test::AppProcess;

namespace {

// Every view showing now, screens and popups.
std::vector<std::string> ShowingViews(AppProcess& app)
{
    std::vector<std::string> names;
    const json views = app.Send({ { "cmd", "views" } });
    for (const char* kind : { "screens", "popups" })
        for (auto& [name, view] : views[kind].items())
            if (view["showing"].get<bool>())
                names.push_back(name);
    return names;
}

json Escape(AppProcess& app)
{
    json reply = app.Send({ { "cmd", "key" }, { "key", "escape" } });
    app.Advance(0.6);
    return reply;
}

std::vector<std::string> Args(bool interstitials)
{
    return { "--set", "LoadingDuration=0", "--knob", "camera.permission=granted", "--knob",
        std::string("ads.interstitial.fill=") + (interstitials ? "true" : "false"), "--knob", "ads.direct_interstitial.fill=false",
        "--knob", "ads.app_open.fill=false", "--knob", "ads.interstitial.load_seconds=0.1" };
}

// A full-screen ad in the way is watched to its close button and closed with a tap.
void CloseAd(AppProcess& app)
{
    for (int i = 0; i < 3 && app.Visible("//AdsInterstitial"); ++i) {
        app.Advance(3.5);
        app.Tap("//AdsInterstitial//Close");
        app.Advance(0.5);
    }
}

void ThroughTheIntro(AppProcess& app)
{
    for (int i = 0; i < 40 && !app.Showing("popups", "IntroPopup"); ++i)
        app.Advance(0.5);
    for (int i = 0; i < 10 && app.Showing("popups", "IntroPopup"); ++i) {
        app.Tap("//IntroPopup//_btnNext");
        app.Advance(2.5);
        app.Tap("//IntroPopup//_btnStart");
        app.Advance(0.5);
        CloseAd(app);
    }
    ASSERT_TRUE(app.Showing("screens", "HomeScreen"));
}

// From the home screen into each place the tour visits, then back with the key alone, one step a
// press, to the home screen, where the key does nothing.
TEST(BackKey, WalksBackFromEveryScreenOfTheTour)
{
    AppProcess app(Args(false));
    ThroughTheIntro(app);
    const std::vector<std::string> home = ShowingViews(app);
    Escape(app);
    EXPECT_EQ(ShowingViews(app), home) << "the home screen ignores the key";
    EXPECT_EQ(app.Send({ { "cmd", "state" } })["scene"], "Home_Wobblepop_AR");

    struct Walk {
        const char* name;
        std::vector<std::string> taps; // from the home screen
        std::vector<std::string> leaves; // visible before each press, gone after it
    };
    const std::vector<Walk> walks {
        { "settings", { "//HomeScreen//_btnSetting" }, { "//SettingsPopup//_closeButton" } },
        { "call list", { "//HomeScreen//ClickCall" }, { "//CallScreen//_btnBack" } },
        { "chat list and conversation", { "//HomeScreen//ClickChat", "//ChatScreen//_listContainer/_cellItem (0)" },
            { "//ChatScreen//_goSubContent//_btnBack", "//ChatScreen//_goMainContent//_btnBack" } },
        { "sound board", { "//HomeScreen//_soundBoardButton" }, { "//MusicPlayerSpace.MusicPlayerScreen//_backButton" } },
        { "AR and its album", { "//HomeScreen//_arButton", "//ScreenAR//_albumButton" },
            { "//AlbumRecordScreen//_backButton", "//ScreenAR//_backButton" } },
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        for (const std::string& tap : walk.taps) {
            EXPECT_NE(app.Tap(tap)["hit"], nullptr) << tap;
            app.Advance(1.5);
        }
        for (const std::string& leaves : walk.leaves) {
            ASSERT_TRUE(app.Visible(leaves)) << leaves;
            Escape(app);
            EXPECT_FALSE(app.Visible(leaves)) << "the key went back from " << leaves;
        }
        for (int i = 0; i < 6 && !app.Showing("screens", "HomeScreen"); ++i)
            app.Advance(0.5);
        EXPECT_EQ(ShowingViews(app), home);
        Escape(app);
        EXPECT_EQ(ShowingViews(app), home) << "the home screen ignores the key";
    }
}

// From the viewer of a saved clip back through the album and the AR screen to the home screen.
TEST(BackKey, WalksBackFromTheClipViewer)
{
    AppProcess app(Args(false));
    ThroughTheIntro(app);
    app.Tap("//HomeScreen//_arButton");
    for (int i = 0; i < 20 && !app.Showing("screens", "ScreenAR"); ++i)
        app.Advance(0.5);
    app.Tap("//ScreenAR//_recordButton");
    app.Advance(2);
    app.Tap("//ScreenAR//_recordButton");
    app.Send({ { "cmd", "settle" }, { "timeout", 20 } });
    app.Advance(0.2);
    app.Tap("//RecordPopup//_saveButton");
    app.Advance(0.5);
    app.Tap("//ScreenAR//_albumButton");
    app.Send({ { "cmd", "settle" }, { "timeout", 10 } });
    app.Tap("//AlbumRecordScreen//_recordVideoItemTemplate (0)"); // the card is its select button
    app.Send({ { "cmd", "settle" }, { "timeout", 10 } });
    app.Advance(0.5);
    for (const char* view : { "RecordShowerScreen", "AlbumRecordScreen", "ScreenAR" }) {
        ASSERT_TRUE(app.Showing("screens", view)) << view;
        Escape(app);
        app.Advance(1);
        EXPECT_FALSE(app.Showing("screens", view)) << view;
    }
    EXPECT_TRUE(app.Showing("screens", "HomeScreen"));
}

// A call that rings ignores the key (answer or decline is the person's choice); once answered,
// the key hangs up, and on the ended step it closes the call, back to the call list.
TEST(BackKey, ARingingCallIgnoresItAnAnsweredOneHangsUp)
{
    AppProcess app(Args(false));
    ThroughTheIntro(app);
    app.Tap("//HomeScreen//ClickCall");
    app.Advance(1.5);
    app.Tap("//CallScreen//_cellItem (0)//_btnCall");
    // The caller's clip may still be on its way from the store (real time on a worker): let it land.
    app.Send({ { "cmd", "settle" }, { "timeout", 10 } });
    for (int i = 0; i < 40 && !app.Visible("//SingleCallPopup//_phoneRingStep//_btnAccept"); ++i)
        app.Advance(0.5);
    ASSERT_TRUE(app.Visible("//SingleCallPopup//_phoneRingStep//_btnAccept"));
    app.Advance(2.2);
    Escape(app);
    EXPECT_TRUE(app.Visible("//SingleCallPopup//_phoneRingStep//_btnAccept")) << "still ringing";
    app.Tap("//SingleCallPopup//_btnAccept");
    app.Advance(2);
    if (app.Visible("//MRECCollap/Close")) {
        app.Tap("//MRECCollap/Close");
        app.Advance(0.3);
    }
    app.Tap("//SingleCallPopup//_btnShowUI");
    app.Advance(0.5);
    Escape(app);
    ASSERT_TRUE(app.Visible("//SingleCallPopup//_callEndedStep//_btnClose")) << "hung up";
    Escape(app);
    app.Advance(1);
    EXPECT_FALSE(app.Showing("popups", "SingleCallPopup"));
    EXPECT_TRUE(app.Showing("screens", "CallScreen"));
}

// While a clip records the key does nothing; the save popup has no close button and ignores it.
TEST(BackKey, DoesNothingWhileRecordingNorOnAPopupWithoutClose)
{
    AppProcess app(Args(false));
    ThroughTheIntro(app);
    app.Tap("//HomeScreen//_arButton");
    for (int i = 0; i < 20 && !app.Showing("screens", "ScreenAR"); ++i)
        app.Advance(0.5);
    ASSERT_TRUE(app.Showing("screens", "ScreenAR"));
    app.Tap("//ScreenAR//_recordButton");
    app.Advance(0.5);
    Escape(app);
    EXPECT_TRUE(app.Showing("screens", "ScreenAR"));
    app.Advance(1.5);
    app.Tap("//ScreenAR//_recordButton");
    app.Send({ { "cmd", "settle" }, { "timeout", 20 } });
    app.Advance(0.2);
    ASSERT_TRUE(app.Showing("popups", "RecordPopup"));
    Escape(app);
    EXPECT_TRUE(app.Showing("popups", "RecordPopup"));
    EXPECT_TRUE(app.Showing("screens", "ScreenAR"));
    // Keys the app does not use are ignored; names it does not know are refused.
    EXPECT_EQ(app.Send({ { "cmd", "key" }, { "key", "enter" } })["ok"], true);
    EXPECT_TRUE(app.Showing("popups", "RecordPopup"));
    EXPECT_EQ(app.Send({ { "cmd", "key" }, { "key", "F13" } })["ok"], false);
}

// A full-screen ad takes the key as its own close button: nothing in its first 3 s, then closed,
// with the same events as a tap on its close.
TEST(BackKey, AFullScreenAdClosesOnlyOnceItsCloseButtonShows)
{
    AppProcess app(Args(true));
    ThroughTheIntro(app);
    app.Tap("//HomeScreen//ClickCall");
    app.Advance(1.5);
    ASSERT_TRUE(app.Showing("screens", "CallScreen"));
    app.Advance(30); // past the pacing gate of the intro's interstitial
    app.Tap("//CallScreen//_btnBack"); // "back_click": an interstitial
    app.Advance(0.2);
    json ad = app.Find("//AdsInterstitial");
    ASSERT_TRUE(ad.value("visible", false)) << ad.dump();
    Escape(app);
    EXPECT_TRUE(app.Find("//AdsInterstitial").value("visible", false)) << "its first 3 s";
    app.Advance(3);
    const size_t hiddenBefore = app.Events("ad").size();
    Escape(app);
    EXPECT_FALSE(app.Find("//AdsInterstitial").value("visible", false));
    bool hidden = false;
    auto events = app.Events("ad");
    for (size_t i = hiddenBefore; i < events.size(); ++i)
        hidden = hidden || events[i]["action"] == "hidden";
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(app.Showing("screens", "HomeScreen"));
}

} // namespace
