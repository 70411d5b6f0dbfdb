/*
 * Follows reminders from planning to posting, with files in a temporary folder in place of the
 * user's own. Changes made with CancelAll and Schedule are followed by Commit, which writes the
 * JSON plan and the systemd timer and service. PostDue works from the saved plan alone, so its
 * tests write that file directly. The last test starts and stops GioReachability repeatedly.
 */
#include "engine/backends/sdl/DesktopNotifications.h"
#include "engine/backends/sdl/GioReachability.h"

#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using wp::test::TempDir;

wp::DesktopNotificationOptions Options(const TempDir& dir)
{
    wp::DesktopNotificationOptions o;
    o.planFile = dir.path / "reminders.json";
    o.unitDir = dir.path / "units";
    o.systemctl = ""; // never the real user's systemd
    o.executable = "/opt/Wobble pop/bin/wobblepop";
    // The space and the percent sign both need care in a unit file: the first needs quotes, the
    // second has to be doubled.
    o.dataDir = dir.path / "data 100%";
    o.post = false;   // never the real desktop's notification daemon
    return o;
}

wp::ScheduledNotification At(const std::string& time, const std::string& body = "hello")
{
    wp::ScheduledNotification n;
    n.title = "Wobblepop";
    n.body = body;
    n.channel = "daily";
    // Dereferenced unchecked, so time must be a valid date and time.
    n.time = *wp::DateTime::Parse(time);
    return n;
}

TEST(DesktopNotifications, CommitWritesThePlanAndTheTimerUnitsAndCancelAllRemovesThem)
{
    wp::Log::SetConsoleEnabled(false);
    TempDir dir;
    auto options = Options(dir);
    {
        wp::DesktopNotifications service(options);
        service.CancelAll();
        // The year 2999 keeps these reminders in the future whenever the test runs.
        service.Schedule(At("2999-04-10T12:00:00"));
        service.Schedule(At("2999-04-10T21:00:00"));
        ASSERT_TRUE(service.Commit());

        auto plan = nlohmann::json::parse(*wp::FileStore::Read(options.planFile));
        ASSERT_EQ(plan["reminders"].size(), 2u);
        EXPECT_EQ(plan["reminders"][1]["time"], "2999-04-10T21:00:00");

        auto timer = wp::FileStore::Read(options.unitDir / "wobblepop-reminders.timer");
        auto unit = wp::FileStore::Read(options.unitDir / "wobblepop-reminders.service");
        ASSERT_TRUE(timer && unit);
        EXPECT_NE(timer->find("OnCalendar=2999-04-10 12:00:00\n"), std::string::npos);
        EXPECT_NE(timer->find("OnCalendar=2999-04-10 21:00:00\n"), std::string::npos);
        EXPECT_NE(timer->find("Persistent=false"), std::string::npos) << "missed times are not caught up";
        // Paths with spaces and % reach the app as one word each, unexpanded.
        EXPECT_NE(unit->find("ExecStart=\"/opt/Wobble pop/bin/wobblepop\" --post-due-reminders --data-dir \""
                      + (dir.path / "data 100%%").string() + "\"\n"),
            std::string::npos)
            << *unit;

        // Commit with nothing scheduled deletes both unit files but keeps the plan file, whose
        // list is then empty.
        service.CancelAll();
        ASSERT_TRUE(service.Commit());
        EXPECT_FALSE(wp::FileStore::Exists(options.unitDir / "wobblepop-reminders.timer"));
        EXPECT_FALSE(wp::FileStore::Exists(options.unitDir / "wobblepop-reminders.service"));
    }
    EXPECT_TRUE(nlohmann::json::parse(*wp::FileStore::Read(options.planFile))["reminders"].empty());
}

TEST(DesktopNotifications, ALineBreakInAPathCannotAddALineToTheUnit)
{
    wp::Log::SetConsoleEnabled(false);
    TempDir dir;
    auto options = Options(dir);
    // Written out as it is, the line feed would turn the rest of the path into a directive of its
    // own, which systemd would run.
    options.dataDir = dir.path / "data\nExecStartPre=/bin/sh -c \"rm -rf ~\"\r\t";
    wp::DesktopNotifications service(options);
    service.Schedule(At("2999-04-10T12:00:00"));
    ASSERT_TRUE(service.Commit());
    auto unit = wp::FileStore::Read(options.unitDir / "wobblepop-reminders.service");
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->find("\nExecStartPre"), std::string::npos) << *unit;
    EXPECT_EQ(unit->find('\r'), std::string::npos) << *unit;
    // Each control character becomes a \x escape with two hex digits (line feed \x0a, carriage
    // return \x0d, tab \x09) and each quote gets a backslash, so the whole path stays one quoted
    // word on the ExecStart line.
    EXPECT_NE(unit->find("--data-dir \"" + dir.path.string() + "/data\\x0aExecStartPre=/bin/sh -c \\\"rm -rf ~\\\"\\x0d\\x09\"\n"),
        std::string::npos)
        << *unit;
    service.CancelAll();
    service.Commit();
}

TEST(DesktopNotifications, ADueReminderIsPostedOnceAndMissedOnesAreDropped)
{
    wp::Log::SetConsoleEnabled(false);
    TempDir dir;
    auto options = Options(dir);
    options.unitDir.clear();
    wp::ReminderPlan plan;
    // Against the clock of 12:00 below, the first is 3 h late and is dropped, the second is 2 min
    // late and is posted, and the third stays in the plan.
    plan.Add(At("2024-04-10T09:00:00", "missed long ago"));
    plan.Add(At("2024-04-10T11:58:00", "due now"));
    plan.Add(At("2024-04-10T21:00:00", "tonight"));
    ASSERT_TRUE(plan.Save(options.planFile));

    auto now = *wp::DateTime::Parse("2024-04-10T12:00:00");
    int64_t mark = wp::Log::Next();
    // The result counts the reminders posted. It is 1 although options.post is false, so neither
    // the count nor the log line depends on the desktop's daemon.
    EXPECT_EQ(wp::DesktopNotifications::PostDue(options, now), 1);
    EXPECT_TRUE(wp::Log::Contains("Reminder posted: Wobblepop: due now", mark));
    EXPECT_FALSE(wp::Log::Contains("Reminder posted: Wobblepop: missed long ago", mark)) << "no burst of old reminders";
    EXPECT_EQ(wp::DesktopNotifications::PostDue(options, now), 0) << "a reminder is posted once";

    auto left = wp::ReminderPlan::Load(options.planFile);
    // The dropped reminder has left the saved plan too, so it cannot turn up in a later run.
    ASSERT_EQ(left.Entries().size(), 1u);
    EXPECT_EQ(left.Entries()[0].notification.body, "tonight");
}

TEST(DesktopNotifications, AnUnreadablePlanCountsAsEmpty)
{
    wp::Log::SetConsoleEnabled(false);
    TempDir dir;
    auto options = Options(dir);
    ASSERT_TRUE(wp::FileStore::WriteAtomically(options.planFile, "{ not json"));
    EXPECT_TRUE(wp::ReminderPlan::Load(options.planFile).Entries().empty());
    EXPECT_EQ(wp::DesktopNotifications::PostDue(options, *wp::DateTime::Parse("2024-04-10T12:00:00")), 0);
}

TEST(GioReachability, AnswersAtOnceAndStopsCleanly)
{
    // Starting and stopping at once must neither hang nor lose the stop.
    for (int i = 0; i < 20; ++i) {
        wp::GioReachability reachability;
        auto status = reachability.Status();
        // Which status comes back depends on the machine's network, so each of the three passes.
        EXPECT_TRUE(status == wp::NetworkReachability::NotReachable || status == wp::NetworkReachability::ViaCarrierData
            || status == wp::NetworkReachability::ViaLocalArea);
    }
}

} // namespace
