/*
 * Tests file saving that starts on the caller's thread and is finished on the writer's own thread.
 * WriteInBackground reports at once whether the save could begin, while the result of the final
 * rename is learnt from Flush, which waits for the queue, and from the log. The writer is shared
 * by the whole process, so a test that leaves work or an unreported failure behind would disturb
 * the next one. Preferences and the runtime's pause and quit are checked on top of it, for order
 * and for waiting.
 */
#include "engine/core/DurableWriter.h"

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Runtime.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace wp;
namespace fs = std::filesystem;
using wp::test::TempDir;

namespace {

std::string ReadNow(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names are sorted because a directory iterator gives them in no particular order.
std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(DurableWriter, BackgroundReplacesLandInOrderAndLeaveNoTempFiles)
{
    TempDir dir;
    auto& writer = DurableWriter::Shared();
    const fs::path a = dir.path / "a.json", b = dir.path / "nested" / "b.json";
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(writer.WriteInBackground(a, "a" + std::to_string(i)));
        // Runs for 0, 10, 20, 30 and 40, so the last text saved to b is b40, mixed in between the
        // saves of a.
        if (i % 10 == 0) {
            ASSERT_TRUE(writer.WriteInBackground(b, "b" + std::to_string(i)));
        }
    }
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(ReadNow(a), "a49") << "the newest save wins, never an older one after it";
    EXPECT_EQ(ReadNow(b), "b40");
    // The exact listing proves two things: the missing nested folder was created, and no temporary
    // file remains beside the targets.
    EXPECT_EQ(FolderEntries(dir.path), (std::vector<std::string> { "a.json", "nested" }));
    EXPECT_EQ(FolderEntries(dir.path / "nested"), (std::vector<std::string> { "b.json" }));
}

TEST(DurableWriter, AWriteThatCannotStartIsRefusedAtOnce)
{
    TempDir dir;
    // A regular file stands where the target's parent folder would have to be, so the folder
    // cannot be created and the save fails before it is queued.
    std::ofstream(dir.path / "file") << "x";
    std::string error;
    EXPECT_FALSE(DurableWriter::Shared().WriteInBackground(dir.path / "file" / "under-a-file.json", "{}", &error));
    EXPECT_NE(error.find("under-a-file.json"), std::string::npos) << error;
    // The refusal was already reported to the caller, so it does not count as a failed background
    // save here.
    EXPECT_TRUE(DurableWriter::Shared().Flush());
}

TEST(DurableWriter, AReplaceThatFailsLaterIsLoggedKeepsTheOldStateAndFailsTheFlush)
{
    Log::SetConsoleEnabled(false);
    TempDir dir;
    // A folder with something in it where the file should go: the temp file is written, the
    // rename over it fails on the writer's thread.
    const fs::path target = dir.path / "record";
    // The inner folder matters: it keeps the target from being empty, and a rename cannot replace
    // a folder that has content.
    fs::create_directories(target / "inside");
    int64_t mark = Log::Next();
    // Accepted, because the temporary file can be written beside the target; the failure comes
    // later, at the rename.
    ASSERT_TRUE(DurableWriter::Shared().WriteInBackground(target, "new"));
    EXPECT_FALSE(DurableWriter::Shared().Flush());
    EXPECT_TRUE(DurableWriter::Shared().Flush()) << "a failure is reported once";
    auto lines = Log::Since(mark);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) {
        // Searching backwards from position 0 matches only at the very start, so this tests for a
        // prefix.
        return l.level == LogLevel::Error && l.text.rfind(target.string() + " could not be replaced: ", 0) == 0;
    }));
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(FolderEntries(dir.path), (std::vector<std::string> { "record" })) << "no temp file left";
}

TEST(DurableWriter, PreferencesSavedInBackgroundAreReadBackAndKeepTheirOrderWithPlainSaves)
{
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    Preferences p;
    p.Open(file);
    for (int i = 0; i < 20; ++i) {
        p.SetInt("n", i);
        // Plain saves happen at 0, 3, 6 and so on up to 18, the others in the background. A plain
        // save must not be overtaken by an older background one, such as 17 landing after 18.
        ASSERT_TRUE(i % 3 == 0 ? p.Save() : p.SaveInBackground());
    }
    // Opening waits for what is still on its way.
    Preferences q;
    q.Open(file);
    // The last save, 19, went through the background path, so reading it back shows that Open
    // waited for it.
    EXPECT_EQ(q.GetInt("n", -1), 19);
}

TEST(DurableWriter, PauseAndQuitWaitUntilTheSavesAreOnDisk)
{
    TempDir dir;
    for (bool quit : { false, true }) {
        // Each pass has a new runtime but the same folder. The second pass expects different
        // contents, so files left over from the first cannot satisfy it.
        Runtime rt;
        rt.Prefs().Open(dir.path / "prefs.json");
        rt.Prefs().SetInt("quit", quit);
        ASSERT_TRUE(rt.Prefs().SaveInBackground());
        ASSERT_TRUE(DurableWriter::Shared().WriteInBackground(dir.path / "Save" / "UserData", quit ? "at quit" : "at pause"));
        if (quit)
            rt.Quit();
        else
            rt.Pause(true);
        // Checked without a Flush in the test: Pause or Quit must itself have waited for both
        // saves, including the one made directly on the writer and not through the preferences.
        EXPECT_TRUE(DurableWriter::Shared().Idle());
        EXPECT_NE(ReadNow(dir.path / "prefs.json").find(quit ? "\"value\": 1" : "\"value\": 0"), std::string::npos)
            << ReadNow(dir.path / "prefs.json");
        EXPECT_EQ(ReadNow(dir.path / "Save" / "UserData"), quit ? "at quit" : "at pause");
    }
}
