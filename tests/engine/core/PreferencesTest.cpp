/*
 * Writes preference files to a temporary directory and reads them back through fresh Preferences
 * objects, so what is checked comes from disk and not from memory. Damaged input is written by
 * hand, and the tests then look at the surviving values, the copy set aside and the log entries
 * made since a mark. The last two tests cover saving itself: a child process is killed amid
 * endless saves, and a long file is replaced by a short one.
 */
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace wp;
namespace fs = std::filesystem;

using wp::test::TempDir;

TEST(Preferences, ValuesSurviveSaveAndReopen)
{
    TempDir dir;
    auto file = dir.path / "prefs.json";
    {
        Preferences p;
        p.Open(file);
        p.SetInt("IsSoundOn", 1);
        p.SetFloat("f", 2.5f);
        // The quote, backslash and newline would break the JSON text unless they are escaped on
        // saving and restored on reading.
        p.SetString("UserData", "eyJ9\"\\\n");
        ASSERT_TRUE(p.Save());
    }
    Preferences q;
    q.Open(file);
    EXPECT_EQ(q.GetInt("IsSoundOn"), 1);
    EXPECT_FLOAT_EQ(q.GetFloat("f"), 2.5f);
    EXPECT_EQ(q.GetString("UserData"), "eyJ9\"\\\n");
    EXPECT_EQ(q.GetInt("missing", 7), 7);
    EXPECT_EQ(q.GetInt("f", -1), -1); // wrong type reads as missing
    q.DeleteAll();
    q.Save();
    Preferences r;
    r.Open(file);
    EXPECT_TRUE(r.All().empty());
}

TEST(Preferences, CorruptFileIsKeptAsideAndPreferencesStartEmpty)
{
    TempDir dir;
    auto file = dir.path / "prefs.json";
    std::ofstream(file) << "{ not json";
    // Taken before Open, so that messages logged by earlier tests cannot satisfy the check below.
    int64_t mark = Log::Next();
    Preferences p;
    p.Open(file);
    EXPECT_TRUE(p.All().empty());
    EXPECT_TRUE(fs::exists(dir.path / "prefs.json.corrupt"));
    // The unreadable file is moved away, not copied: the original name is free again.
    EXPECT_FALSE(fs::exists(file));
    bool logged = false;
    for (auto& l : Log::Since(mark))
        logged |= l.level == LogLevel::Error && l.text.find("prefs.json.corrupt") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(Preferences, OneBadEntryIsSkippedAndKeptAsideWithoutCostingTheOthers)
{
    TempDir dir;
    auto file = dir.path / "prefs.json";
    // Four entries are good and four are bad: an int given as a string, a number beyond the 32-bit
    // limit of 2147483647, a type that does not exist, and a bare number without type and value.
    const std::string stored = R"({
        "UserData": {"type": "string", "value": "eyJJc05vQWQiOmZhbHNlfQ=="},
        "RecordData": {"type": "string", "value": "{\"Records\":[]}"},
        "IsSoundOn": {"type": "int", "value": 1},
        "volume": {"type": "float", "value": 0.5},
        "CopyVideoRuntime": {"type": "int", "value": "1"},
        "huge": {"type": "int", "value": 99999999999},
        "colour": {"type": "colour", "value": 3},
        "bare": 7
    })";
    std::ofstream(file) << stored;
    // An older copy kept aside stays as it is.
    std::ofstream(dir.path / "prefs.json.corrupt") << "older";
    int64_t mark = Log::Next();
    Preferences p;
    p.Open(file);
    EXPECT_EQ(p.GetString("UserData"), "eyJJc05vQWQiOmZhbHNlfQ==");
    EXPECT_EQ(p.GetString("RecordData"), R"({"Records":[]})");
    EXPECT_EQ(p.GetInt("IsSoundOn"), 1);
    EXPECT_FLOAT_EQ(p.GetFloat("volume"), 0.5f);
    EXPECT_EQ(p.All().size(), 4u);
    // The plain .corrupt name is taken by the older copy, so the new one gets the next free
    // number.
    const auto aside = dir.path / "prefs.json.corrupt.2";
    struct Bad {
        const char* key;
        const char* reason;
    };
    for (const Bad& bad : { Bad { "CopyVideoRuntime", "the value is no int" }, Bad { "huge", "the value is no int" },
             Bad { "colour", "unknown type colour" }, Bad { "bare", "not a typed value" } })
        EXPECT_TRUE(Log::Contains(fmt::format("Preference \"{}\" in {} cannot be read ({}); skipped, the file is kept as {}",
            bad.key, file.string(), bad.reason, aside.string()), mark)) << bad.key;
    std::ifstream older(dir.path / "prefs.json.corrupt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "older");
    std::ifstream kept(aside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), stored);

    // Saving drops the bad entries from the file; the copy still has them.
    p.SetInt("IsSoundOn", 0);
    ASSERT_TRUE(p.Save());
    Preferences again;
    again.Open(file);
    EXPECT_EQ(again.All().size(), 4u);
    EXPECT_EQ(again.GetString("UserData"), "eyJJc05vQWQiOmZhbHNlfQ==");
    // The second Open found only good entries, so it had no reason to set another copy aside.
    EXPECT_FALSE(fs::exists(dir.path / "prefs.json.corrupt.3"));
}

// The parent first stores -1, then waits until the child reports that the save with kept = 3 is
// done. After the kill, the file must therefore hold 3 or a later number, whichever save last
// completed.
TEST(Preferences, ProcessKilledWhileSavingLeavesAReadableFile)
{
    TempDir dir;
    auto file = dir.path / "prefs.json";
    {
        Preferences p;
        p.Open(file);
        p.SetInt("kept", -1);
        ASSERT_TRUE(p.Save());
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child saves large files over and over; it is killed at some point mid-write.
        Preferences p;
        p.Open(file);
        // One mebibyte of padding makes each save take longer, so the kill is more likely to land
        // inside one.
        p.SetString("pad", std::string(1 << 20, 'x'));
        for (int i = 0;; ++i) {
            p.SetInt("kept", i);
            p.Save();
            // Sent once, after the fourth save has returned. The loop has no exit, so the child
            // never runs on into the rest of the test program.
            if (i == 3)
                (void)!::write(ready[1], "r", 1);
        }
    }
    char c;
    // Blocks until the child's byte arrives; killing it sooner could leave -1 in the file.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    Preferences again;
    again.Open(file);
    // The default of -100 makes a missing entry fail as well.
    EXPECT_GE(again.GetInt("kept", -100), 3);
    EXPECT_FALSE(fs::exists(dir.path / "prefs.json.corrupt"));
}

TEST(Preferences, SaveReplacesTheFileWhole)
{
    TempDir dir;
    auto file = dir.path / "prefs.json";
    Preferences p;
    p.Open(file);
    p.SetString("a", std::string(100000, 'a'));
    ASSERT_TRUE(p.Save());
    // The new content is far shorter than the old, so any remainder of the first save would spoil
    // the file.
    p.SetString("a", "short");
    ASSERT_TRUE(p.Save());
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    Preferences q;
    q.Open(file);
    EXPECT_EQ(q.GetString("a"), "short");
}
