/*
 * Checks how planned calls are kept in a JSON file and handed out when their time comes. A
 * CallAlarmPlan is filled, saved and loaded, and TakeDue removes the calls that are due from it.
 * StoredCallAlarms puts a service on top that must write every change to the file at once; the
 * tests see this by loading the file or opening a second service on it. The helpers build calls
 * from a caller number and a time, and reduce lists to those numbers for comparison.
 */
#include "engine/platform/CallAlarmPlan.h"
#include "engine/platform/StoredCallAlarms.h"

#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using wp::test::TempDir;

// The parse result is used without a check, so the text must be a valid date and time.
wp::DateTime At(const std::string& text) { return *wp::DateTime::Parse(text); }

// Name, title and picture are derived from the number, so a field that is lost or swapped with
// another call's shows up when entries are compared.
wp::CallAlarm Call(int caller, const std::string& time)
{
    wp::CallAlarm a;
    a.caller = caller;
    a.name = "Caller " + std::to_string(caller);
    a.time = At(time);
    a.title = a.name + " is calling";
    a.answer = "Answer";
    a.decline = "Decline";
    a.picture = "/content/pictures/avatar_" + std::to_string(caller) + ".png";
    return a;
}

// Keeps the order of the list, so a comparison checks the order as well as the members.
std::vector<int> Callers(const std::vector<wp::CallAlarm>& calls)
{
    std::vector<int> out;
    for (auto& c : calls)
        out.push_back(c.caller);
    return out;
}

// The stored services without a platform of their own: the shared part under test.
class PlainCallAlarms : public wp::StoredCallAlarms {
public:
    using StoredCallAlarms::StoredCallAlarms;
    // With posting and withdrawing left empty, what remains to be tested is the planning and the
    // storing.
    bool PostsInBackground() const override { return false; }
    void Post(const wp::CallAlarm&, std::function<void(wp::CallAnswer)>) override { }
    void Withdraw(int) override { }
};

} // namespace

TEST(CallAlarmPlan, EveryFieldAndMarkComesBackFromTheFile)
{
    TempDir dir;
    wp::CallAlarmPlan plan;
    // The later call is added first, so Next must go by time and not by order of entry. It must
    // also pass over the call in atNextStart, although that one is the earliest of all.
    plan.Set(Call(3, "2027-01-02T14:35:00"));
    plan.Set(Call(1, "2027-01-02T14:30:10"));
    plan.AddMissed(4);
    // The same caller is marked twice, yet the list read back holds it once.
    plan.AddMissed(4);
    plan.atNextStart.push_back(Call(5, "2027-01-02T13:00:00"));
    ASSERT_TRUE(plan.Save(dir.path / "calls.json"));
    auto back = wp::CallAlarmPlan::Load(dir.path / "calls.json");
    EXPECT_EQ(back.Entries(), plan.Entries());
    EXPECT_EQ(back.missed, std::vector<int> { 4 });
    EXPECT_EQ(back.atNextStart, plan.atNextStart);
    EXPECT_EQ(back.Next()->caller, 1);
}

// A call that appears in neither list is one that must be dropped for being too late.
struct DueCase {
    const char* name;
    const char* now;
    std::vector<int> due;
    std::vector<int> left;
};

class CallAlarmPlanDue : public ::testing::TestWithParam<DueCase> { };

TEST_P(CallAlarmPlanDue, TakesWhatIsDueWithinTenMinutesAndDropsOlderCalls)
{
    wp::Log::SetConsoleEnabled(false);
    const auto& c = GetParam();
    wp::CallAlarmPlan plan;
    plan.Set(Call(0, "2027-01-02T14:00:00"));
    plan.Set(Call(1, "2027-01-02T14:10:00"));
    plan.Set(Call(2, "2027-01-02T14:20:00"));
    // The limit of 600 s is inclusive. At 14:10:00 the call of 14:00:00 is exactly 600 s old and
    // still taken; at 14:10:01 it is 601 s old and dropped, without being returned.
    auto due = plan.TakeDue(At(c.now), 600);
    EXPECT_EQ(Callers(due), c.due);
    EXPECT_EQ(Callers(plan.Entries()), c.left);
}

// The names become part of the test names, where GoogleTest accepts letters, digits and
// underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Times, CallAlarmPlanDue,
    ::testing::Values(DueCase { "BeforeAll", "2027-01-02T13:59:59", {}, { 0, 1, 2 } },
        DueCase { "AtTheFirst", "2027-01-02T14:00:00", { 0 }, { 1, 2 } },
        DueCase { "TwoDueInOrder", "2027-01-02T14:10:00", { 0, 1 }, { 2 } },
        DueCase { "FirstTooLate", "2027-01-02T14:10:01", { 1 }, { 2 } },
        DueCase { "AllTooLate", "2027-01-02T15:00:00", {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallAlarmPlan, ADamagedFileIsSetAsideWithALogLineAndNothingIsLost)
{
    TempDir dir;
    const auto file = dir.path / "calls.json";
    // Three kinds of damage: text that breaks off, valid JSON with a time that cannot be read, and
    // a list where an object is expected.
    for (const std::string broken : { "{\"calls\": [", "{\"calls\": [{\"caller\": 1, \"time\": \"soon\"}]}", "[1, 2]" }) {
        ASSERT_TRUE(wp::FileStore::WriteAtomically(file, broken));
        const int64_t since = wp::Log::Next();
        auto plan = wp::CallAlarmPlan::Load(file);
        EXPECT_TRUE(plan.Entries().empty()) << broken;
        EXPECT_FALSE(wp::FileStore::Exists(file)) << broken;
        // Every pass uses the same file name, so the newest damaged file must replace the one set
        // aside before it.
        EXPECT_EQ(*wp::FileStore::Read(dir.path / "calls.json.damaged"), broken);
        bool logged = false;
        // Both phrases have to be in one line, so that whoever reads the log learns where the file
        // went.
        for (auto& line : wp::Log::Since(since))
            logged |= line.text.find("cannot be read") != std::string::npos && line.text.find(".damaged") != std::string::npos;
        EXPECT_TRUE(logged) << broken;
    }
    // A missing file is simply an empty plan.
    EXPECT_TRUE(wp::CallAlarmPlan::Load(dir.path / "none.json").Entries().empty());
    EXPECT_FALSE(wp::FileStore::Exists(dir.path / "none.json.damaged"));
}

TEST(StoredCallAlarms, ATakenCallIsGoneForEveryLaterRunSoASetBackClockCannotRingItAgain)
{
    TempDir dir;
    const auto file = dir.path / "calls.json";
    {
        // The inner scope ends the first service before a second one opens the same file, as a
        // restart would.
        PlainCallAlarms alarms(file);
        alarms.Schedule(Call(1, "2027-01-02T14:30:00"));
        EXPECT_EQ(Callers(alarms.TakeDue(At("2027-01-02T14:30:01"))), std::vector<int> { 1 });
        EXPECT_TRUE(alarms.TakeDue(At("2027-01-02T14:30:01")).empty());
    }
    PlainCallAlarms again(file);
    // The times lie before the moment the call was taken, or within its ten minutes. Had the
    // removal not reached the file, the call would be due again here.
    EXPECT_TRUE(again.TakeDue(At("2027-01-02T14:30:00")).empty());
    EXPECT_TRUE(again.TakeDue(At("2027-01-02T14:30:05")).empty());
}

TEST(StoredCallAlarms, CallsKeptForTheNextStartRingOnceTheLatestAndTheOthersCountAsMissed)
{
    TempDir dir;
    const auto file = dir.path / "calls.json";
    wp::CallAlarmPlan plan;
    // Listed out of order on purpose. Caller 4 has the latest time and rings; 3 at 09:00 and 2 at
    // 12:00 become missed, in order of time.
    plan.atNextStart = { Call(2, "2027-01-02T12:00:00"), Call(4, "2027-01-02T13:00:00"), Call(3, "2027-01-02T09:00:00") };
    ASSERT_TRUE(plan.Save(file));
    PlainCallAlarms alarms(file);
    // The call is five hours old, so the limit that applies to ordinary calls does not hold for
    // those kept for the next start.
    EXPECT_EQ(Callers(alarms.TakeDue(At("2027-01-02T18:00:00"))), std::vector<int> { 4 });
    EXPECT_EQ(alarms.Plan().missed, (std::vector<int> { 3, 2 }));
    EXPECT_TRUE(alarms.TakeDue(At("2027-01-02T18:00:01")).empty());
    // The test does not save anything itself after the service opens, so TakeDue must have written
    // both changes.
    auto stored = wp::CallAlarmPlan::Load(file);
    EXPECT_TRUE(stored.atNextStart.empty());
    EXPECT_EQ(stored.missed, (std::vector<int> { 3, 2 }));
    // Planning the caller again clears its mark.
    alarms.Schedule(Call(3, "2027-01-02T19:00:00"));
    EXPECT_EQ(wp::CallAlarmPlan::Load(file).missed, std::vector<int> { 2 });
}
