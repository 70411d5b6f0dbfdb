#include "tests/support/AppProcess.h"

#include <gtest/gtest.h>

using wp::test::AppProcess;
using json = nlohmann::json;

namespace {

bool Showing(AppProcess& app, const std::string& view)
{
    auto views = app.Send({ { "cmd", "views" } });
    return views["popups"].contains(view) && views["popups"][view].value("showing", false);
}

} // namespace

// Losing the connection puts the notice over everything in the next frame, ad boxes included (the
// intro shows its MREC right where the notice's button is); the connection coming back removes it.
TEST(Connectivity, OfflineShowsTheNoticeAboveEverythingUntilTheConnectionReturns)
{
    AppProcess app({ "--set", "LoadingDuration=0", "--knob", "ads.app_open.fill=false" });
    app.Advance(6);
    ASSERT_FALSE(Showing(app, "NoInternetPopup"));

    for (int reachability : { 0, 1, 0, 2 }) {
        SCOPED_TRACE(reachability);
        app.Send({ { "cmd", "set" }, { "key", "internet" }, { "value", reachability } });
        app.Send({ { "cmd", "frames" }, { "n", 1 } });
        EXPECT_EQ(Showing(app, "NoInternetPopup"), reachability == 0);
        if (reachability == 0) {
            auto hit = app.Tap("//NoInternetPopup//_okButton")["hit"];
            ASSERT_TRUE(hit.is_string());
            EXPECT_NE(hit.get<std::string>().find("NoInternetPopup"), std::string::npos) << hit;
            EXPECT_TRUE(Showing(app, "NoInternetPopup")) << "OK leaves the notice up while offline";
            auto opened = app.Events("open");
            ASSERT_FALSE(opened.empty());
            EXPECT_EQ(opened.back()["target"], "wifi_settings");
        }
    }
}

// The loading scene has no UI manager: its own notice does the same there.
TEST(Connectivity, TheLoadingSceneHasItsOwnNotice)
{
    AppProcess app({ "--set", "LoadingDuration=5", "--knob", "internet=0" });
    app.Send({ { "cmd", "frames" }, { "n", 3 } });
    EXPECT_TRUE(app.Find("//PopupInternetConnection/contentGO")["visible"].get<bool>());
    app.Send({ { "cmd", "set" }, { "key", "internet" }, { "value", 2 } });
    app.Send({ { "cmd", "frames" }, { "n", 1 } });
    EXPECT_FALSE(app.Find("//PopupInternetConnection/contentGO")["visible"].get<bool>());
}

// Reminders are planned at the first start of a month and not again at the next start.
TEST(Reminders, PlannedOncePerMonthAcrossRuns)
{
    auto data = AppProcess::NewDataDir();
    size_t first = 0;
    {
        AppProcess app({ "--set", "LoadingDuration=0", "--now", "2024-04-10T09:30:00" }, data);
        app.KeepData();
        app.Advance(1);
        first = app.Events("notification").size();
        EXPECT_EQ(first, 55u) << "one cancel and 54 reminders";
        EXPECT_EQ(app.Quit(), 0);
    }
    AppProcess again({ "--set", "LoadingDuration=0", "--now", "2024-04-20T09:30:00" }, data);
    again.Advance(1);
    EXPECT_TRUE(again.Events("notification").empty());
    auto prefs = again.Send({ { "cmd", "prefs" } })["prefs"];
    EXPECT_EQ(prefs["monthNoti"]["value"], 4);
    EXPECT_EQ(prefs["YeahNoti"]["value"], 2024);
}

TEST(Reminders, StartedFromAReminderClearsTheTray)
{
    AppProcess app({ "--set", "LoadingDuration=0", "--from-notification" });
    app.Advance(1);
    bool cleared = false;
    for (auto& e : app.Events("notification"))
        cleared = cleared || e["action"] == "clear_tray";
    EXPECT_TRUE(cleared);
}
