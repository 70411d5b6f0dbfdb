/*
 * Checks that DurableWriter replaces files whole and in order, and that Preferences and Runtime
 * can rely on it. A background write has its new version in place under the final name when the
 * call returns; only the syncing to disk is left to a thread, and Flush, pausing or quitting waits
 * for that. Failures to create or rename are reported by the call itself. The tests look at file
 * contents and folder listings, where a leftover temp file would show, and two of them fork to get
 * processes that have died.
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
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace wp;
namespace fs = std::filesystem;
using wp::test::TempDir;

namespace {

// Reads what is there at this moment, without waiting for the writer. A file that cannot be opened
// gives an empty string.
std::string ReadNow(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sorted, because a directory is listed in no particular order. Subfolders appear by name only.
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
    // The folder "nested" does not exist yet, so the writer has to create it.
    const fs::path a = dir.path / "a.json", b = dir.path / "nested" / "b.json";
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(writer.WriteInBackground(a, "a" + std::to_string(i)));
        if (i % 10 == 0) {
            ASSERT_TRUE(writer.WriteInBackground(b, "b" + std::to_string(i)));
        }
    }
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(ReadNow(a), "a49") << "the newest save wins, never an older one after it";
    // The second file is written when i is 0, 10, 20, 30 and 40, so 40 is the last.
    EXPECT_EQ(ReadNow(b), "b40");
    EXPECT_EQ(FolderEntries(dir.path), (std::vector<std::string> { "a.json", "nested" }));
    EXPECT_EQ(FolderEntries(dir.path / "nested"), (std::vector<std::string> { "b.json" }));
}

TEST(DurableWriter, AWriteThatCannotStartIsRefusedAtOnce)
{
    TempDir dir;
    std::ofstream(dir.path / "file") << "x";
    std::string error;
    EXPECT_FALSE(DurableWriter::Shared().WriteInBackground(dir.path / "file" / "under-a-file.json", "{}", &error));
    EXPECT_NE(error.find("under-a-file.json"), std::string::npos) << error;
    // A refused write was never queued, so it does not count as a failure of the flush.
    EXPECT_TRUE(DurableWriter::Shared().Flush());
}

TEST(DurableWriter, AReplaceThatCannotRenameIsRefusedAtOnceAndKeepsTheOldState)
{
    Log::SetConsoleEnabled(false);
    TempDir dir;
    // A folder with something in it where the file should go: the temp file is written, the
    // rename over it fails.
    const fs::path target = dir.path / "record";
    fs::create_directories(target / "inside");
    std::string error;
    EXPECT_FALSE(DurableWriter::Shared().WriteInBackground(target, "new", &error));
    // Searching backwards from position 0 tests for a prefix; the system's own reason follows it.
    EXPECT_EQ(error.rfind("cannot replace " + target.string() + ": ", 0), 0u) << error;
    EXPECT_TRUE(DurableWriter::Shared().Flush());
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(FolderEntries(dir.path), (std::vector<std::string> { "record" })) << "no temp file left";
}

TEST(DurableWriter, ABackgroundReplaceIsInPlaceWhenTheCallReturns)
{
    // Nothing but the fsyncs waits for the thread: a process killed right after the call keeps
    // the new version.
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    for (int round = 0; round < 10; ++round) {
        // The child sends one byte once its save call has returned. The parent kills it only after
        // reading that byte, so the kill cannot come before the call is over.
        int sent[2];
        ASSERT_EQ(::pipe(sent), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must not return into the test runner, so it waits to be killed and has _exit
        // behind that.
        if (child == 0) {
            Preferences p;
            p.Open(file);
            // 256 KiB of padding makes the write long enough for an unfinished one to matter.
            p.SetString("pad", std::string(256 << 10, 'x'));
            p.SetInt("message", round);
            p.SaveInBackground();
            (void)!::write(sent[1], "s", 1);
            ::pause();
            ::_exit(0);
        }
        char c;
        ASSERT_EQ(::read(sent[0], &c, 1), 1);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(sent[0]);
        ::close(sent[1]);
        Preferences after;
        after.Open(file);
        EXPECT_EQ(after.GetInt("message", -1), round) << "round " << round;
    }
}

TEST(DurableWriter, LeftoversOfAKilledSaveAreAdoptedWhenCompleteAndNewerElseRemoved)
{
    Log::SetConsoleEnabled(false);
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    std::ofstream(file) << R"({"n":{"type":"int","value":1}})";
    // A process id that no longer runs.
    pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // Temp files are named after the target, the process id and a number, which is how a leftover
    // is matched to a process that has ended.
    const std::string stem = "prefs.json.tmp." + std::to_string(gone) + ".";
    auto write = [&](const std::string& name, const std::string& text, int secondsFromNow) {
        std::ofstream(dir.path / name) << text;
        fs::last_write_time(dir.path / name, fs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
    };
    write(stem + "1", R"({"n":{"type":"int","value":0}})", -60);  // complete, older than the file
    write(stem + "2", R"({"n":{"type":"int","value":2}})", 30);   // complete and newer: the one
    write(stem + "3", R"({"n":{"type":"int","val)", 60);          // newest, but cut off
    write("prefs.json.tmp", R"({"n":{"type":"int","value":9}})", -90);
    // A save of a process that still runs is its own business.
    const std::string live = "prefs.json.tmp." + std::to_string(::getppid()) + ".1";
    // Complete and the newest of all, so it would be adopted if the running process behind it were
    // not respected.
    write(live, "{}", 90);
    int64_t mark = Log::Next();
    Preferences p;
    p.Open(file);
    EXPECT_EQ(p.GetInt("n", -1), 2);
    EXPECT_EQ(FolderEntries(dir.path), (std::vector<std::string> { "prefs.json", live }));
    EXPECT_TRUE(Log::Contains((dir.path / (stem + "2")).string() + " was saved by a run that ended before it was in place; taken as " + file.string(), mark));
    EXPECT_TRUE(Log::Contains("Removed " + (dir.path / (stem + "3")).string() + ", left by a save that never finished or an older version", mark));
}

TEST(DurableWriter, PreferencesSavedInBackgroundAreReadBackAndKeepTheirOrderWithPlainSaves)
{
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    Preferences p;
    p.Open(file);
    for (int i = 0; i < 20; ++i) {
        p.SetInt("n", i);
        // Plain saves fall on 0, 3, up to 18, and the last one, 19, goes to the background. A
        // background save landing after a later plain one would bring back an older number.
        ASSERT_TRUE(i % 3 == 0 ? p.Save() : p.SaveInBackground());
    }
    // Opening waits for what is still on its way.
    Preferences q;
    q.Open(file);
    EXPECT_EQ(q.GetInt("n", -1), 19);
}

TEST(DurableWriter, PauseAndQuitWaitUntilTheSavesAreOnDisk)
{
    TempDir dir;
    for (bool quit : { false, true }) {
        Runtime rt;
        rt.Prefs().Open(dir.path / "prefs.json");
        // Stored as 0 in the first round and 1 in the second, so content left from the pause round
        // cannot pass for the quit round.
        rt.Prefs().SetInt("quit", quit);
        ASSERT_TRUE(rt.Prefs().SaveInBackground());
        ASSERT_TRUE(DurableWriter::Shared().WriteInBackground(dir.path / "Save" / "UserData", quit ? "at quit" : "at pause"));
        if (quit)
            rt.Quit();
        else
            rt.Pause(true);
        // No Flush comes before this check, as it would do the waiting that Pause and Quit are
        // meant to do.
        EXPECT_TRUE(DurableWriter::Shared().Idle());
        EXPECT_NE(ReadNow(dir.path / "prefs.json").find(quit ? "\"value\": 1" : "\"value\": 0"), std::string::npos)
            << ReadNow(dir.path / "prefs.json");
        EXPECT_EQ(ReadNow(dir.path / "Save" / "UserData"), quit ? "at quit" : "at pause");
    }
}
