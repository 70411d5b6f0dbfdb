/*
 * Checks which reminders are planned when the app starts at a given date and time. Start builds a
 * runtime over a data folder, sets its clock, lets the NotificationManager plan and then reads the
 * result back from the runtime's notification events. The month and year of the last plan live in
 * the preferences, so tests that need an earlier start write that file first or run two Starts
 * over the same folder. The parameterised test covers the calendar cases, the others a failed
 * hand-over, missing texts, logging and the fire time itself.
 */
#include "app/data/NotificationConfig.h"
#include "app/services/NotificationManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/EventNotifications.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using wp::test::TempDir;

const std::vector<std::string> kContents { "first text", "second text", "third text" };

// One entry for each reminder kind: two for weekdays, four for weekends. The channel names matter,
// because the plan test compares them with the weekday of each fire time. DAILY_12_AM fires at
// 12:00 noon, whatever its name suggests.
std::shared_ptr<NotificationConfig> Kinds()
{
    auto config = std::make_shared<NotificationConfig>();
    for (auto [type, channel] : { std::pair { NotiType::DAILY_12_AM, "daily" }, std::pair { NotiType::DAILY_9_PM, "daily" },
             std::pair { NotiType::WEEKEND_11AM, "weekend" }, std::pair { NotiType::WEEKEND_15PM, "weekend" },
             std::pair { NotiType::WEEKEND_19PM, "weekend" }, std::pair { NotiType::WEEKEND_22PM, "weekend" } }) {
        NotiData d;
        d.channelID = channel;
        d.channelName = channel;
        d.notiType = type;
        config->dataList.push_back(d);
    }
    return config;
}

// A notification service whose hand-over fails, as a full disk or a refused timer would.
class FailingNotifications : public wp::EventNotifications {
public:
    using wp::EventNotifications::EventNotifications;
    // Only the last step fails; scheduling and cancelling are inherited unchanged.
    bool Commit() override { return false; }
};

// One start of the app at a wall-clock time, over a data folder that may hold an earlier plan.
struct Start {
    explicit Start(const std::filesystem::path& dataDir, const std::string& now, bool failingService = false,
        std::vector<std::string> contents = kContents)
    {
        wp::Log::SetConsoleEnabled(false);
        rt.Prefs().Open(dataDir / "prefs.json");
        rt.SetWallClockStart(*wp::DateTime::Parse(now));
        if (failingService)
            rt.GetServices().Provide<wp::NotificationService>(std::make_shared<FailingNotifications>(rt.Events()));
        else
            rt.GetServices().Provide<wp::NotificationService>(std::make_shared<wp::EventNotifications>(rt.Events()));
        // The preferences, clock and service are in place before this point, and the manager's
        // fields are filled before EndConstruction, so planning finds all of them at startup.
        rt.BeginConstruction();
        manager = rt.CreateObject("NotificationManager")->AddComponent<NotificationManager>();
        manager->data = Kinds();
        manager->contents = std::move(contents);
        manager->title = "Wobblepop";
        rt.EndConstruction();
        for (int i = 0; i < 3; ++i)
            rt.Step(1.0 / 60);
    }

    // Keeps the order in which the events were raised. The plan test relies on it, taking front as
    // the earliest reminder and back as the latest.
    std::vector<nlohmann::json> Scheduled()
    {
        std::vector<nlohmann::json> out;
        for (auto& e : rt.Events().OfKind("notification"))
            if (e["action"] == "schedule")
                out.push_back(e);
        return out;
    }
    bool Cancelled()
    {
        for (auto& e : rt.Events().OfKind("notification"))
            if (e["action"] == "cancel_all")
                return true;
        return false;
    }

    wp::Runtime rt;
    NotificationManager* manager { nullptr };
};

struct PlanCase {
    const char* name;
    const char* now;
    std::optional<std::pair<int, int>> stored; // month, year planned before
    int reminders;                             // -1: nothing planned at all (no cancel either)
    // Compared only when reminders is above zero, so the other cases leave first and last empty.
    const char* first;
    const char* last;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the case in failure
// messages.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name << " at " << c.now; }

class NotificationPlan : public ::testing::TestWithParam<PlanCase> { };

TEST_P(NotificationPlan, PlansTheRestOfTheMonthAtTheFixedHours)
{
    const auto& c = GetParam();
    TempDir dir;
    {
        // Plays the earlier start. It saves and goes out of scope before Start opens the same
        // file.
        wp::Runtime seed;
        seed.Prefs().Open(dir.path / "prefs.json");
        if (c.stored) {
            seed.Prefs().SetInt("monthNoti", c.stored->first);
            seed.Prefs().SetInt("YeahNoti", c.stored->second);
        }
        seed.Prefs().Save();
    }
    Start start(dir.path, c.now);
    auto scheduled = start.Scheduled();
    if (c.reminders < 0) {
        EXPECT_TRUE(scheduled.empty());
        EXPECT_FALSE(start.Cancelled()) << "the month's plan stands";
        return;
    }
    EXPECT_TRUE(start.Cancelled()) << "the old plan is cancelled first";
    ASSERT_EQ(static_cast<int>(scheduled.size()), c.reminders);
    if (c.reminders > 0) {
        EXPECT_EQ(scheduled.front()["time"], c.first);
        EXPECT_EQ(scheduled.back()["time"], c.last);
    }
    auto today = *wp::DateTime::Parse(c.now);
    // The month is marked as planned even when no reminder was left, as in LastDayLate.
    EXPECT_EQ(start.rt.Prefs().GetInt("monthNoti"), today.month);
    EXPECT_EQ(start.rt.Prefs().GetInt("YeahNoti"), today.year);
    for (auto& s : scheduled) {
        EXPECT_EQ(s["title"], "Wobblepop");
        // Any of the texts will do; the test does not depend on which one is picked.
        EXPECT_NE(std::find(kContents.begin(), kContents.end(), s["body"].get<std::string>()), kContents.end());
        auto time = *wp::DateTime::Parse(s["time"].get<std::string>());
        bool weekend = NotificationManager::CheckWeekend(time);
        EXPECT_EQ(s["channel"], weekend ? "weekend" : "daily") << s.dump();
        EXPECT_EQ(time.minute, 0);
        EXPECT_EQ(time.month, today.month) << "nothing beyond the current month";
    }
}

// An hour equal to the current time counts as past: at 12:00 sharp the noon reminder is dropped,
// giving 53 instead of 54. Saturday 13 April at 16:00 keeps 2 that day, 4 on Sunday, 16 on the
// four later weekend days and 24 on 12 weekdays, 46 in all. Leap February has 21 weekdays and 8
// weekend days: 42 + 32 = 74. NewYear has a stored month greater than the current one, so
// comparing months without the year would go wrong.
INSTANTIATE_TEST_SUITE_P(Dates, NotificationPlan,
    ::testing::Values(
        // 10 April 2024 is a Wednesday: 15 weekdays x 2 + 6 weekend days x 4.
        PlanCase { "WednesdayMorning", "2024-04-10T09:30:00", std::nullopt, 54, "2024-04-10T12:00:00", "2024-04-30T21:00:00" },
        PlanCase { "WeekdayAfternoon", "2024-04-10T15:00:00", std::nullopt, 53, "2024-04-10T21:00:00", "2024-04-30T21:00:00" },
        PlanCase { "WeekdayAtNoon", "2024-04-10T12:00:00", std::nullopt, 53, "2024-04-10T21:00:00", "2024-04-30T21:00:00" },
        PlanCase { "AfterNinePm", "2024-04-10T21:30:00", std::nullopt, 52, "2024-04-11T12:00:00", "2024-04-30T21:00:00" },
        PlanCase { "SaturdayAfternoon", "2024-04-13T16:00:00", std::nullopt, 46, "2024-04-13T19:00:00", "2024-04-30T21:00:00" },
        PlanCase { "SundayLateNight", "2024-04-14T22:30:00", std::nullopt, 40, "2024-04-15T12:00:00", "2024-04-30T21:00:00" },
        PlanCase { "LastDayLate", "2024-01-31T23:00:00", std::nullopt, 0, "", "" },
        PlanCase { "NewMonthLeapFebruary", "2024-02-01T08:00:00", std::pair { 1, 2024 }, 74, "2024-02-01T12:00:00",
            "2024-02-29T21:00:00" },
        PlanCase { "NewYear", "2024-01-31T10:00:00", std::pair { 12, 2023 }, 2, "2024-01-31T12:00:00", "2024-01-31T21:00:00" },
        PlanCase { "SameMonthAgain", "2024-04-20T10:00:00", std::pair { 4, 2024 }, -1, "", "" },
        // A clock that was once set years ahead must not block planning until then.
        PlanCase { "StoredMonthInTheFuture", "2024-04-10T09:30:00", std::pair { 12, 2030 }, 54, "2024-04-10T12:00:00",
            "2024-04-30T21:00:00" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotificationManager, AFailedHandOverLeavesTheMonthUnplanned)
{
    TempDir dir;
    {
        Start start(dir.path, "2024-04-10T09:30:00", /*failingService=*/true);
        EXPECT_FALSE(start.rt.Prefs().HasKey("monthNoti"));
        start.rt.Prefs().Save();
    }
    // From the 11th there are 14 weekdays and 6 weekend days left: 28 + 24 = 52. If the failed
    // start had stored the month, this would be 0.
    Start again(dir.path, "2024-04-11T09:30:00");
    EXPECT_EQ(again.Scheduled().size(), 52u) << "the next start plans the month after all";
    EXPECT_EQ(again.rt.Prefs().GetInt("monthNoti"), 4);
}

TEST(NotificationManager, NoRemindersWithoutTextsAndEachSkipIsLogged)
{
    TempDir dir;
    // Taken before Start, so that Contains looks only at lines logged from here on.
    int64_t mark = wp::Log::Next();
    Start start(dir.path, "2024-04-30T09:30:00", false, {});
    EXPECT_TRUE(start.Scheduled().empty());
    EXPECT_TRUE(wp::Log::Contains("No reminder texts: the DAILY_12_AM reminder of 2024-04-30T12:00:00 is skipped", mark));
}

TEST(NotificationManager, WeekendDaysAreLoggedByName)
{
    TempDir dir;
    int64_t mark = wp::Log::Next();
    // A Friday, so the rest of the month includes the weekend of the 27th and 28th.
    Start start(dir.path, "2024-04-26T09:30:00");
    EXPECT_TRUE(wp::Log::Contains("===date: Saturday", mark));
    EXPECT_TRUE(wp::Log::Contains("===date: Sunday", mark));
}

TEST(NotificationManager, FireTimeKeepsThePlanningDayAcrossMonthEnds)
{
    TempDir dir;
    Start start(dir.path, "2024-01-31T23:30:00");
    start.rt.Step(1.0 / 60);
    // Whatever the live clock says by now, a time is built from the planning day alone.
    EXPECT_EQ(start.manager->FireTime(12).ToIso(), "2024-01-31T12:00:00");
    // 31 January plus a month is cut to the last day of February, 29 in 2024, and does not spill
    // into March.
    EXPECT_EQ(start.manager->FireTime(21, /*isNexMonth=*/true).ToIso(), "2024-02-29T21:00:00");
}

} // namespace
