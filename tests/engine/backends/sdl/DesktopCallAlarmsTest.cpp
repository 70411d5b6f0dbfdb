/*
 * Checks how planned calls are stored, timed and shown when the app is not running. Schedule and
 * Cancel on a DesktopCallAlarms keep a JSON plan and a pair of systemd unit files in step; PostDue
 * later reads the plan, passes a due call to the show callback and records the outcome. Both sides
 * work on the files named in the options, which here lie in a temporary folder. The
 * DesktopCallAlarms scope ends before PostDue is called, except where a running app is the point.
 */
#include "engine/backends/sdl/DesktopCallAlarms.h"

#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using wp::test::TempDir;

// The parse result is dereferenced unchecked, so text must be a valid date and time.
wp::DateTime At(const std::string& text) { return *wp::DateTime::Parse(text); }

wp::DesktopCallAlarmOptions Options(const TempDir& dir)
{
    wp::DesktopCallAlarmOptions o;
    o.planFile = dir.path / "data" / "scheduled_calls.json";
    o.unitDir = dir.path / "units";
    o.systemctl = ""; // never the real user's systemd
    // The space in this path makes the quoting of ExecStart in the service file matter.
    o.executable = "/opt/Wobble pop/bin/wobblepop";
    o.dataDir = dir.path / "data";
    // Never the real desktop's notification daemon.
    o.show = [](const wp::CallAlarm&) { return std::optional<wp::CallAnswer>(wp::CallAnswer::NoAnswer); };
    return o;
}

// The caller number is what Cancel takes and what PostDue returns for an answered call.
wp::CallAlarm Call(int caller, const std::string& time)
{
    wp::CallAlarm a;
    a.caller = caller;
    a.name = "Woodknocker";
    a.time = At(time);
    a.title = "Woodknocker is calling";
    a.answer = "Answer";
    a.decline = "Decline";
    return a;
}

} // namespace

TEST(DesktopCallAlarms, APlannedCallWritesThePlanAndTheTimerAndTheLastCancelRemovesTheTimer)
{
    wp::Log::SetConsoleEnabled(false);
    TempDir dir;
    auto options = Options(dir);
    const auto timer = options.unitDir / "wobblepop-calls.timer";
    const auto service = options.unitDir / "wobblepop-calls.service";
    {
        wp::DesktopCallAlarms alarms(options);
        alarms.Schedule(Call(0, "2027-01-02T14:35:00"));
        alarms.Schedule(Call(3, "2027-01-02T15:00:10"));
        auto plan = nlohmann::json::parse(*wp::FileStore::Read(options.planFile));
        ASSERT_EQ(plan["calls"].size(), 2u);
        EXPECT_EQ(plan["calls"][0]["title"], "Woodknocker is calling");
        EXPECT_EQ(plan["calls"][0]["answer"], "Answer");
        auto timerText = wp::FileStore::Read(timer);
        ASSERT_TRUE(timerText);
        EXPECT_NE(timerText->find("OnCalendar=2027-01-02 14:35:00\n"), std::string::npos);
        EXPECT_NE(timerText->find("OnCalendar=2027-01-02 15:00:10\n"), std::string::npos);
        EXPECT_NE(timerText->find("Persistent=false"), std::string::npos);
        auto serviceText = wp::FileStore::Read(service);
        ASSERT_TRUE(serviceText);
        EXPECT_NE(serviceText->find("ExecStart=\"/opt/Wobble pop/bin/wobblepop\" --post-due-reminders --data-dir \""
                      + options.dataDir.string() + "\"\n"),
            std::string::npos);
        // Removing one of two calls rewrites the timer without its time; the unit files go only
        // with the last call.
        alarms.Cancel(0);
        timerText = wp::FileStore::Read(timer);
        EXPECT_EQ(timerText->find("14:35:00"), std::string::npos);
        alarms.Cancel(3);
    }
    EXPECT_FALSE(wp::FileStore::Exists(timer));
    EXPECT_FALSE(wp::FileStore::Exists(service));
}

// answer is what the show callback returns, with nullopt standing for no notification service.
// startsInto is the caller expected from PostDue; missed and atNextStart say which list of the
// plan the call should move to.
struct PosterCase {
    const char* name;
    std::optional<wp::CallAnswer> answer;
    std::optional<int> startsInto;
    bool missed;
    bool atNextStart;
};

class DesktopCallPoster : public ::testing::TestWithParam<PosterCase> { };

TEST_P(DesktopCallPoster, ShowsTheDueCallAndTheAnswerDecidesWhatComesNext)
{
    wp::Log::SetConsoleEnabled(false);
    const auto& c = GetParam();
    TempDir dir;
    auto options = Options(dir);
    {
        // This object must be gone before PostDue runs, since PostDue leaves the calls alone while
        // the app's own DesktopCallAlarms exists.
        wp::DesktopCallAlarms alarms(options);
        alarms.Schedule(Call(2, "2027-01-02T14:35:00"));
    }
    std::vector<std::string> shown;
    options.show = [&](const wp::CallAlarm& a) {
        shown.push_back(a.title);
        return c.answer;
    };
    // One second early: nothing is shown and the call stays planned.
    EXPECT_EQ(wp::DesktopCallAlarms::PostDue(options, At("2027-01-02T14:34:59")), std::nullopt);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(wp::DesktopCallAlarms::PostDue(options, At("2027-01-02T14:35:00")), c.startsInto);
    EXPECT_EQ(shown, std::vector<std::string> { "Woodknocker is calling" });
    // Whatever the answer, the call leaves the entries and the timer file goes, so a second
    // PostDue finds nothing to show.
    auto plan = wp::CallAlarmPlan::Load(options.planFile);
    EXPECT_TRUE(plan.Entries().empty());
    EXPECT_EQ(plan.missed, c.missed ? std::vector<int> { 2 } : std::vector<int> {});
    EXPECT_EQ(plan.atNextStart.size(), c.atNextStart ? 1u : 0u);
    EXPECT_FALSE(wp::FileStore::Exists(options.unitDir / "wobblepop-calls.timer"));
    // The timer may fire again (a clock set back): the call is not shown twice.
    EXPECT_EQ(wp::DesktopCallAlarms::PostDue(options, At("2027-01-02T14:35:00")), std::nullopt);
    EXPECT_EQ(shown.size(), 1u);
}

// Only an answer yields a caller to start into. Decline and no answer count as missed, while a
// call that could not be shown is kept for the next start.
INSTANTIATE_TEST_SUITE_P(Answers, DesktopCallPoster,
    ::testing::Values(PosterCase { "Answered", wp::CallAnswer::Answer, 2, false, false },
        PosterCase { "Declined", wp::CallAnswer::Decline, std::nullopt, true, false },
        PosterCase { "Unanswered", wp::CallAnswer::NoAnswer, std::nullopt, true, false },
        PosterCase { "NoNotificationService", std::nullopt, std::nullopt, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopCallAlarms, ThePosterLeavesTheCallsToTheRunningAppAndDropsCallsLongOverdue)
{
    wp::Log::SetConsoleEnabled(false);
    TempDir dir;
    auto options = Options(dir);
    int shown = 0;
    options.show = [&](const wp::CallAlarm&) {
        ++shown;
        return std::optional<wp::CallAnswer>(wp::CallAnswer::Answer);
    };
    {
        wp::DesktopCallAlarms running(options);
        running.Schedule(Call(1, "2027-01-02T14:35:00"));
        EXPECT_EQ(wp::DesktopCallAlarms::PostDue(options, At("2027-01-02T14:35:00")), std::nullopt);
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(wp::CallAlarmPlan::Load(options.planFile).Entries().size(), 1u);
    }
    // The call is now 10 min 1 s late and is dropped without being shown. The running object has
    // ended, so lateness alone is the reason here.
    EXPECT_EQ(wp::DesktopCallAlarms::PostDue(options, At("2027-01-02T14:45:01")), std::nullopt);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(wp::CallAlarmPlan::Load(options.planFile).Entries().empty());
}
