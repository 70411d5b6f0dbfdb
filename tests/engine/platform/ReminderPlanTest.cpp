/*
 * Loads a reminder plan from a damaged file and checks that the damaged text survives under a new
 * name, that an empty plan takes its place, and that saving and loading again leaves the copies
 * untouched.
 */
#include "engine/platform/ReminderPlan.h"

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace wp {
namespace {

namespace fs = std::filesystem;
using wp::test::TempDir;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(ReminderPlan, ADamagedPlanIsKeptAsideAndTheNextSaveLeavesTheCopyAlone)
{
    Log::SetConsoleEnabled(false);
    TempDir dir;
    const fs::path file = dir.path / "reminders.json";
    // The first backup name is already taken, so the damaged plan has to go to the one ending in
    // .2.
    std::ofstream(dir.path / "reminders.json.corrupt") << "an older copy";
    // The text breaks off inside a string, so it cannot be parsed.
    std::ofstream(file) << R"({"nextId": 4, "reminders": [{"id": 3, "time": "2026-05-)";
    const int64_t mark = Log::Next();

    ReminderPlan plan = ReminderPlan::Load(file);
    EXPECT_TRUE(plan.Entries().empty());
    bool logged = false;
    // Only the start and end of the message are compared, since the reason between the brackets is
    // free to vary.
    for (const auto& line : Log::Since(mark))
        logged |= line.text.starts_with("The reminder plan " + file.string() + " cannot be read (")
            && line.text.ends_with("): kept as " + (dir.path / "reminders.json.corrupt.2").string() + ", starting from an empty plan");
    EXPECT_TRUE(logged);
    ASSERT_TRUE(plan.Save(file));
    EXPECT_EQ(ReadAll(dir.path / "reminders.json.corrupt"), "an older copy");
    EXPECT_EQ(ReadAll(dir.path / "reminders.json.corrupt.2"), R"({"nextId": 4, "reminders": [{"id": 3, "time": "2026-05-)");
    // An empty plan that was saved is still a readable file.
    EXPECT_TRUE(ReminderPlan::Load(file).Entries().empty());
    EXPECT_FALSE(fs::exists(dir.path / "reminders.json.corrupt.3")) << "a readable plan is not set aside";
}

} // namespace
} // namespace wp
