/*
 * Checks that a planned call outlives the process that planned it and rings in a later one. The
 * link between runs is the data directory: each test hands the same one to successive processes
 * and removes it at the end. The first test plans calls through the screens, sees one ring in the
 * running app, then quits and starts again with --answer-call. The second writes the plan file
 * itself, runs the binary with --post-due-reminders and reads back how the file changed before it
 * starts the app. Each run must finish before the next begins.
 */
#include "tests/support/AppProcess.h"
#include "tests/support/Command.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using wp::test::AppProcess;
using json = nlohmann::json;

namespace {

// Frames until done() holds, the background work (clips copied into the store) landing before
// each check.
template <typename F>
bool AdvanceUntil(AppProcess& app, F done, double limit = 15)
{
    // Only the 0.25 s advances count towards limit; the settle timeout is separate, so slow
    // background work does not use up the game time a test allows.
    for (double t = 0; t < limit; t += 0.25) {
        app.Send({ { "cmd", "settle" }, { "timeout", 120 } });
        if (done())
            return true;
        app.Advance(0.25);
    }
    return done();
}

bool Ringing(AppProcess& app) { return app.Showing("popups", "SingleCallPopup"); }

// Those of planned calls (the monthly reminders are notifications too).
std::vector<json> Notifications(AppProcess& app, const std::string& action)
{
    // The channel is what tells a planned call from a monthly reminder, and the result keeps the
    // order in which the events are listed.
    std::vector<json> found;
    for (auto& e : app.Events("notification"))
        if (e.value("action", "") == action && e.value("channel", "") == "call")
            found.push_back(e);
    return found;
}

// No interstitials, so every tap lands on what it aims at; app-open ads as `appOpen` says.
std::vector<std::string> Args(bool appOpen, std::vector<std::string> more = {})
{
    // The fixed seed and clock make runs repeatable. Entries in more go last, after the common
    // settings.
    std::vector<std::string> args = { "--seed", "7", "--now", "2027-01-02T14:30:00", "--set", "LoadingDuration=1",
        "--knob", "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob",
        appOpen ? "ads.app_open.fill=true" : "ads.app_open.fill=false", "--knob", "camera.permission=granted" };
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

void OpenCallList(AppProcess& app)
{
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Showing("popups", "IntroPopup"); }));
    app.Advance(0.5);
    // The consent popup is answered only if it is up, so the helper works whether or not a data
    // directory still needs consent.
    if (app.Find("//ConsentFormPopup//_btnAccept").value("visible", false))
        app.Tap("//ConsentFormPopup//_btnAccept");
    for (int i = 0; i < 4 && app.Showing("popups", "IntroPopup"); ++i) {
        app.Advance(3);
        // A null hit means the tap on Next landed on nothing, which is taken as the sign that the
        // intro is on its last page and Start is the button to press.
        if (app.Tap("//IntroPopup//_btnNext").value("hit", json()).is_null())
            app.Tap("//IntroPopup//_btnStart");
    }
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Showing("screens", "HomeScreen"); }));
    app.Tap("//HomeScreen//ClickCall");
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Showing("screens", "CallScreen"); }, 3));
}

} // namespace

// A person asks Woodknocker to call in ten seconds and Rootstomp in a minute, closes the app, and
// answers Rootstomp's notification: the app opens on the ringing call.
TEST(ScheduledCall, RingsAtItsTimeAndAnAnsweredNotificationOpensTheAppOnTheRingingCall)
{
    // Both processes use this directory. KeepData leaves it in place when the first AppProcess
    // goes out of scope, otherwise the second would find no planned call.
    const auto dataDir = AppProcess::NewDataDir();
    {
        AppProcess app(Args(false), dataDir);
        app.KeepData();
        OpenCallList(app);
        json hit = app.Tap("//CallScreen//_cellItem (0)//_btnSchedule");
        // The whole path is compared, so a tap caught by something lying over the schedule button
        // fails here and not later as a missing popup.
        ASSERT_EQ(hit["hit"], "Canvas/Screen/CallScreen/_scrollRect/_contentTransform/_cellItem (0)/_btnSchedule") << hit.dump();
        app.Advance(0.5);
        app.Tap("//ScheduleCallPopup//_btnIn10Seconds");
        auto scheduled = Notifications(app, "schedule");
        ASSERT_EQ(scheduled.size(), 1u);
        EXPECT_EQ(scheduled[0]["title"], "Woodknocker is calling");
        // The expected text is taken from the event because the clock has moved on by however long
        // the intro took. In a time such as 2027-01-02T14:30:25 the date and the T fill the first
        // 11 characters, so substr(11, 5) gives 14:30.
        const std::string time = scheduled[0]["time"];
        bool toast = false;
        for (auto& e : app.Events("toast"))
            toast |= e["text"] == "Woodknocker will call you at " + time.substr(11, 5);
        EXPECT_TRUE(toast);
        EXPECT_TRUE(app.Find("//CallScreen//_cellItem (0)//_goScheduled")["active"].get<bool>());
        EXPECT_EQ(app.Find("//CallScreen//_cellItem (0)//_txtScheduled")["text"], time.substr(11, 5));

        // Nine of the ten seconds pass in silence, then the call has up to five more to start
        // ringing, which catches both an early and a late call.
        app.Advance(9);
        EXPECT_FALSE(Ringing(app));
        ASSERT_TRUE(AdvanceUntil(app, [&] { return Ringing(app); }, 5));
        EXPECT_EQ(app.Find("//SingleCallPopup//_phoneRingStep//_txtName")["text"], "Woodknocker");
        // The row's mark goes away once its call rings, so it does not announce a call that has
        // already come.
        EXPECT_FALSE(app.Find("//CallScreen//_cellItem (0)//_goScheduled")["active"].get<bool>());
        app.Advance(2.1);
        app.Tap("//SingleCallPopup//_btnDecline");
        app.Advance(0.5);
        app.Tap("//SingleCallPopup//_callEndedStep//_btnClose");
        ASSERT_TRUE(AdvanceUntil(app, [&] { return !Ringing(app); }, 3));

        app.Tap("//CallScreen//_cellItem (1)//_btnSchedule");
        app.Advance(0.5);
        app.Tap("//ScheduleCallPopup//_btnIn1Minute");
        // The events add up over the run: Woodknocker's and this one make two. The app quits
        // straight afterwards, well inside the minute, so Rootstomp's call is still pending.
        EXPECT_EQ(Notifications(app, "schedule").size(), 2u);
        EXPECT_EQ(app.Quit(), 0);
    }
    // What the poster does once the person taps Answer on the notification; an app-open ad
    // would be ready, but the person asked for the call.
    AppProcess app(Args(true, { "--answer-call", "1" }), dataDir);
    ASSERT_TRUE(AdvanceUntil(app, [&] { return Ringing(app); }, 20));
    EXPECT_EQ(app.Find("//SingleCallPopup//_phoneRingStep//_txtName")["text"], "Rootstomp");
    EXPECT_FALSE(app.Showing("popups", "IntroPopup"));
    EXPECT_TRUE(app.Showing("screens", "CallScreen"));
    // App-open fill is on for this run, so the absence of a show event means the ad was held back
    // and not merely unavailable.
    for (auto& e : app.Events("ad"))
        EXPECT_FALSE(e.value("format", "") == "app_open" && e.value("action", "") == "show") << e.dump();
    EXPECT_EQ(app.Quit(), 0);
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

// The timer's run finds a call due while no session bus (so no notification daemon) can be
// reached: it says why, keeps the call, and the app's next start rings it.
TEST(ScheduledCall, WithoutASessionBusTheTimersRunKeepsTheCallForTheNextStart)
{
    const auto dataDir = AppProcess::NewDataDir();
    // The unit directory lies beside the data directory, not in it, and so needs its own removal
    // at the end.
    const auto units = dataDir.string() + "-units";
    // The real local time is used because the --post-due-reminders run gets no --now. The call is
    // due at the second it is written, so it is already due when the command reads it.
    std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    char now[32];
    std::strftime(now, sizeof now, "%Y-%m-%dT%H:%M:%S", &tm);
    const json plan = { { "calls", json::array({ { { "caller", 0 }, { "name", "Woodknocker" }, { "time", now },
                                                     { "title", "Woodknocker is calling" }, { "answer", "Answer" },
                                                     { "decline", "Decline" }, { "picture", "" } } }) } };
    std::filesystem::create_directories(dataDir);
    // The temporary stream closes at the end of this statement, so the plan is fully on disk
    // before the command starts.
    std::ofstream(dataDir / "scheduled_calls.json") << plan.dump();

    auto posted = wp::test::RunCommand({ AppProcess::Binary().string(), "--post-due-reminders", "--data-dir", dataDir.string() },
        { .environment = { { "DBUS_SESSION_BUS_ADDRESS", "" }, { "WOBBLEPOP_SYSTEMD_UNIT_DIR", units },
              { "WOBBLEPOP_SYSTEMCTL", "" } } });
    // A call that cannot be posted is not a failure of the run: the exit code stays 0 and the
    // reason goes to the error output.
    EXPECT_EQ(posted.exitCode, 0) << posted.errors;
    EXPECT_NE(posted.errors.find("No user session bus: the call of Woodknocker rings at the next start of the app"),
        std::string::npos)
        << posted.errors;
    std::ifstream in(dataDir / "scheduled_calls.json");
    const json kept = json::parse(in);
    // The call has moved from one list to the other, so it is neither lost nor left to be found
    // due again by the timer.
    EXPECT_TRUE(kept["calls"].empty());
    ASSERT_EQ(kept["atNextStart"].size(), 1u);

    {
        AppProcess app(Args(false), dataDir);
        // Nothing is tapped before this wait: the kept call has to ring by itself, without going
        // through OpenCallList.
        ASSERT_TRUE(AdvanceUntil(app, [&] { return Ringing(app); }, 20));
        EXPECT_EQ(app.Find("//SingleCallPopup//_phoneRingStep//_txtName")["text"], "Woodknocker");
        EXPECT_EQ(app.Quit(), 0);
    }
    // With an error_code, a directory that cannot be removed does not throw and fail a test that
    // has passed.
    std::error_code ec;
    std::filesystem::remove_all(units, ec);
    std::filesystem::remove_all(dataDir, ec);
}
