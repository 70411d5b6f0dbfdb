/*
 * Runs the clip list store against a real preferences file in a temporary folder and checks what
 * it holds in memory, what reaches the disk and which entries it drops on loading. A test prepares
 * files or a raw "RecordData" value, constructs an AppRun, and reads the result back through
 * Records() or through a JSON parser of its own. A second AppRun on the same folder plays the next
 * start of the app. Whatever a run should load has to be saved before that run is constructed,
 * while the recovery of unlisted recordings needs frames stepped and its background work finished.
 */
#include "app/record/RecordSaver.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Runtime.h"
#include "engine/media/Mp4Recorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/Settle.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

// A run of the app as far as the clip list goes: a runtime on the test's data folder with its
// preferences file, and the store on an object of its own.
struct AppRun {
    wp::Runtime rt;
    // Not owned here: the component sits on an object made by rt, so the pointer must not be kept
    // past the AppRun.
    RecordSaver* saver { nullptr };

    // The tests read Records() straight after construction, without a frame, so the data folder
    // and the preferences have to be in place before the component is added.
    explicit AppRun(const std::filesystem::path& data)
    {
        wp::Log::SetConsoleEnabled(false);
        rt.GetPaths().persistentDataPath = data;
        rt.Prefs().Open(data / "prefs.json");
        saver = rt.CreateObject("RecordSaver")->AddComponent<RecordSaver>();
    }
};

// The preferences as a second parser reads them from disk.
nlohmann::json StoredPrefs(const std::filesystem::path& data)
{
    std::ifstream in(data / "prefs.json");
    // With exceptions turned off, a missing or malformed file gives a discarded value instead of a
    // throw.
    return nlohmann::json::parse(in, nullptr, false);
}

// A file in the recordings folder (the list never looks inside); its canonical path.
std::string Clip(const std::filesystem::path& data, const std::string& name)
{
    // The temporary stream closes at the end of this statement, so the file exists by the time
    // canonical() resolves it; canonical() throws for a path that does not exist.
    std::ofstream(data / name) << "clip";
    return std::filesystem::canonical(data / name).string();
}

// Gives the text kept under "RecordData", whether the preference is an object with a "value"
// member or a bare string, and "" when the key is absent. The result is itself JSON text, so
// callers parse it again or compare it with a dump().
std::string StoredList(const std::filesystem::path& data)
{
    auto prefs = StoredPrefs(data);
    for (auto& [key, value] : prefs.items())
        if (key == "RecordData")
            return value.is_object() ? value.value("value", "") : value.get<std::string>();
    return "";
}

TEST(RecordSaverTest, EveryAdditionIsOnDiskAtOnceInTheStoredForm)
{
    wp::test::TempDir data;
    const std::string one = Clip(data.path, "recording_1.mp4");
    {
        AppRun run(data.path);
        EXPECT_TRUE(run.saver->Records().empty());
        run.saver->AddRecord("  my clip ", one);
        // Written now, not when the store is disabled: a kill right after keeps the clip.
        EXPECT_EQ(StoredList(data.path), nlohmann::json({ { "Records", { { { "Name", "  my clip " }, { "Path", one } } } } }).dump());
        // Two clips may share a name as long as their files differ; the next run has to list both.
        run.saver->AddRecord(RecordData { "twin", Clip(data.path, "recording_2.mp4") });
        run.saver->AddRecord(RecordData { "twin", Clip(data.path, "recording_3.mp4") });
        // The flag stays set although the additions are on disk already, so it does not mean that
        // something is unsaved. A freshly loaded store reports false.
        EXPECT_TRUE(run.saver->IsDataChanged());
    }
    // The first run ended with its scope, so this one has just the preferences file to go by.
    AppRun again(data.path);
    ASSERT_EQ(again.saver->Records().size(), 3u);
    EXPECT_EQ(again.saver->Records()[0], (RecordData { "  my clip ", one }));
    EXPECT_EQ(again.saver->Records()[1].Name, "twin");
    EXPECT_EQ(again.saver->Records()[2].Name, "twin");
    EXPECT_FALSE(again.saver->IsDataChanged());
}

TEST(RecordSaverTest, ANameThatIsNotValidUtf8IsStoredRepaired)
{
    wp::test::TempDir data;
    {
        AppRun run(data.path);
        run.saver->AddRecord("Vi\xE1\xBB" "t", Clip(data.path, "recording_1.mp4")); // a character cut short
    }
    // The JSON parser rejects invalid UTF-8, so a name stored with its raw bytes would give a
    // discarded value here.
    auto stored = nlohmann::json::parse(StoredList(data.path), nullptr, false);
    ASSERT_FALSE(stored.is_discarded());
    // E1 and BB begin a three-byte character that the "t" does not complete. Each of the two bytes
    // becomes its own U+FFFD, written EF BF BD, and the "t" survives.
    EXPECT_EQ(stored["Records"][0]["Name"], "Vi\xEF\xBF\xBD\xEF\xBF\xBDt");
    AppRun again(data.path);
    ASSERT_EQ(again.saver->Records().size(), 1u);
}

// Twelve entries are stored and two survive: "first", and "moved", whose old folder is gone but
// whose file name is found in the current one. Of the ten dropped, two repeat a clip, three name
// no recording, three have no such file directly in the folder and two are links leading out of
// it.
TEST(RecordSaverTest, EntriesCountOnlyAsRecordingsDirectlyInTheRecordingsFolder)
{
    namespace fs = std::filesystem;
    wp::test::TempDir root;
    const fs::path data = root.path / "data";
    fs::create_directories(data / "sub");
    // Clip() returns canonical paths, so they can be compared with Records() later even though the
    // run reaches the folder through a link.
    const std::string a = Clip(data, "recording_a.mp4");
    const std::string b = Clip(data, "recording_b.mp4");
    std::ofstream(root.path / "recording_outside.mp4") << "not in the folder";
    std::ofstream(data / "sub" / "recording_deeper.mp4") << "not directly in it";
    // The name fits a recording and the link lies in the right folder, so it is the place it
    // resolves to that has to rule it out.
    fs::create_symlink(root.path / "recording_outside.mp4", data / "recording_link.mp4");
    fs::create_symlink("/etc/passwd", data / "recording_passwd.mp4");
    const std::string cwd = fs::current_path().string();
    // What a tampered list, an older version with the data folder spelt another way, and a moved
    // data folder leave.
    const nlohmann::json stored = { { "Records", nlohmann::json::array({
        { { "Name", "first" }, { "Path", a } },
        { { "Name", "again by dot" }, { "Path", (data / "." / "recording_a.mp4").string() } },
        { { "Name", "again relative" }, { "Path", fs::relative(a, cwd).string() } },
        { { "Name", "moved" }, { "Path", "/old/data/folder/recording_b.mp4" } },
        { { "Name", "passwd" }, { "Path", "/etc/passwd" } },
        { { "Name", "shadow" }, { "Path", "../../../../etc/shadow" } },
        { { "Name", "outside" }, { "Path", (root.path / "recording_outside.mp4").string() } },
        { { "Name", "deeper" }, { "Path", (data / "sub" / "recording_deeper.mp4").string() } },
        { { "Name", "link out" }, { "Path", (data / "recording_link.mp4").string() } },
        { { "Name", "link to passwd" }, { "Path", (data / "recording_passwd.mp4").string() } },
        { { "Name", "gone" }, { "Path", (data / "recording_gone.mp4").string() } },
        { { "Name", "prefs" }, { "Path", (data / "prefs.json").string() } },
    }) } };
    {
        // A bare runtime without a RecordSaver writes the raw value, so no store can mend the list
        // before the run under test loads it.
        wp::Runtime rt;
        rt.Prefs().Open(data / "prefs.json");
        rt.Prefs().SetString("RecordData", stored.dump());
        rt.Prefs().Save();
    }
    // Taken before the run is constructed, because the entries are dropped while it loads and the
    // search below covers lines from this mark on.
    const auto since = wp::Log::Next();
    // The data folder reached through a link and a "." still finds the same clips.
    fs::create_directory_symlink(data, root.path / "data-link");
    AppRun run(root.path / "data-link" / ".");
    ASSERT_EQ(run.saver->Records().size(), 2u);
    EXPECT_EQ(run.saver->Records()[0], (RecordData { "first", a }));
    // The stored path was "/old/data/folder/recording_b.mp4"; the loaded entry carries the
    // canonical path in the current folder instead.
    EXPECT_EQ(run.saver->Records()[1], (RecordData { "moved", b }));
    struct Dropped {
        const char* name;
        const char* reason;
    };
    // "outside" and "deeper" get the same reason as "gone": their files exist elsewhere, but no
    // file of that name lies directly in the folder.
    for (const Dropped& d : { Dropped { "again by dot", "the clip is listed already" }, Dropped { "again relative", "the clip is listed already" },
             Dropped { "passwd", "it names no recording" }, Dropped { "shadow", "it names no recording" },
             Dropped { "outside", "no such recording in " }, Dropped { "deeper", "no such recording in " },
             Dropped { "link out", "it leads out of the recordings folder" }, Dropped { "link to passwd", "it leads out of the recordings folder" },
             Dropped { "gone", "no such recording in " }, Dropped { "prefs", "it names no recording" } }) {
        // A line counts when it starts with the entry's name and has the reason further on; the
        // text in the brackets between them is not checked.
        bool logged = false;
        for (const auto& line : wp::Log::Since(since))
            logged |= line.text.starts_with(fmt::format("Album entry \"{}\" (", d.name)) && line.text.find(std::string(") dropped: ") + d.reason) != std::string::npos;
        EXPECT_TRUE(logged) << d.name;
    }
    // The list on disk is mended too; a start with the usual spelling lists the same two.
    auto mended = nlohmann::json::parse(StoredList(data), nullptr, false);
    EXPECT_EQ(mended["Records"].size(), 2u);
    AppRun plain(data);
    EXPECT_EQ(plain.saver->Records(), run.saver->Records());

    // Recovery at start does not list the same clips again under another spelling.
    plain.rt.Step(1.0 / 60);
    // One frame is stepped before the wait. With nothing queued yet PendingWork() could be 0 at
    // once, and the wait would end before recovery had begun.
    EXPECT_TRUE(wp::test::Settle(plain.rt, [&] { plain.rt.Step(1.0 / 60); }, [&] { return plain.rt.Dispatcher().PendingWork() == 0; }));
    EXPECT_EQ(plain.saver->Records().size(), 2u);
    // A clip that does not resolve is not added either.
    plain.saver->AddRecord("sneaky", "/etc/passwd");
    EXPECT_EQ(plain.saver->Records().size(), 2u);
}

TEST(RecordSaverTest, AnUnreadableListIsKeptAsideBeforeAnythingIsWritten)
{
    wp::test::TempDir data;
    // The array and the outer object are never closed, so the text as a whole does not parse even
    // though one entry looks complete.
    const std::string broken = R"({"Records":[{"Name":"lost?","Path":"/x.mp4"})";
    {
        wp::Runtime rt;
        rt.Prefs().Open(data.path / "prefs.json");
        rt.Prefs().SetString("RecordData", broken);
        rt.Prefs().Save();
    }
    const auto since = wp::Log::Next();
    {
        AppRun run(data.path);
        EXPECT_TRUE(run.saver->Records().empty());
        EXPECT_TRUE(wp::Log::Contains(
            "The saved recordings list cannot be read; it is kept as \"RecordData.unreadable\" and the album starts empty",
            since));
        // This addition writes a new list under "RecordData", replacing the broken text, so the
        // copy must have been made by now.
        run.saver->AddRecord("new", Clip(data.path, "recording_9.mp4"));
    }
    auto prefs = StoredPrefs(data.path);
    ASSERT_TRUE(prefs.contains("RecordData.unreadable"));
    // Searching the dump finds the old text whether the preference is stored as a bare string or
    // as an object around it.
    EXPECT_EQ(prefs["RecordData.unreadable"].dump().find("lost?") != std::string::npos, true);
    EXPECT_EQ(StoredList(data.path), nlohmann::json({ { "Records", { { { "Name", "new" }, { "Path", std::filesystem::canonical(data.path / "recording_9.mp4").string() } } } } }).dump());
}

TEST(RecordSaverTest, StoredValuesOfOtherShapesAreReadAsFarAsTheyGo)
{
    // Pairs a stored value with the number of clips it should give. In the third case the 7 is
    // skipped, "/x/recording_a.mp4" is found by its file name and the entry without a name still
    // counts, which makes 2.
    struct Case {
        const char* stored;
        size_t records;
    } cases[] = {
        { R"({"Records":[]})", 0 },
        { R"({})", 0 },
        { R"({"Records":[{"Name":"a","Path":"/x/recording_a.mp4"},7,{"Path":"recording_b.mp4"}]})", 2 },
        { R"({"Records":"nope"})", 0 },
        { R"([1,2])", 0 },
    };
    for (const auto& c : cases) {
        wp::test::TempDir data;
        // Both files exist in every case, so the count depends on the stored value alone.
        Clip(data.path, "recording_a.mp4");
        Clip(data.path, "recording_b.mp4");
        {
            wp::Runtime rt;
            rt.Prefs().Open(data.path / "prefs.json");
            rt.Prefs().SetString("RecordData", c.stored);
            rt.Prefs().Save();
        }
        AppRun run(data.path);
        // No frame has been stepped, so recovery has not yet added the unlisted files; that is why
        // an empty list still gives 0 here.
        EXPECT_EQ(run.saver->Records().size(), c.records) << c.stored;
    }
}

TEST(RecordSaverTest, TheDefaultNameIsRecordAndFourDigits)
{
    wp::Runtime rt;
    for (int i = 0; i < 50; ++i) {
        auto name = RecordSaver::DefaultName();
        // "Record " is 7 characters and four digits follow, as in "Record 0042", so 11 in all. The
        // first digit is always 0. The check stops the test on a wrong length, before begin() + 7
        // is used.
        ASSERT_EQ(name.size(), 11u) << name;
        EXPECT_EQ(name.substr(0, 8), "Record 0");
        EXPECT_TRUE(std::all_of(name.begin() + 7, name.end(), ::isdigit)) << name;
    }
}

} // namespace

namespace {

// A clip the app wrote but never listed (killed while recording or while asking for the name)
// comes back under the default name; a file that does not play is removed, with a log line.
TEST(RecordSaverTest, RecordingsTheListDoesNotNameAreRecoveredOrRemoved)
{
    wp::test::TempDir data;
    {
        wp::MainThreadDispatcher dispatcher;
        wp::Mp4Recorder recorder(dispatcher, { .waitForFreeFrame = true });
        recorder.Start(data.path, "recording_2026_12_24_10_00_00_000", nullptr);
        // 45 frames at 30 per second make about 1.5 seconds of video. The grey level rises by 5 a
        // frame up to 220, which still fits a byte.
        for (int i = 0; i < 45; ++i) {
            auto* frame = recorder.AcquireFrame();
            std::fill(frame->begin(), frame->end(), static_cast<uint8_t>(i * 5));
            recorder.SubmitFrame(frame, i / 30.0);
        }
    } // destroyed without Finish, as a quit mid-recording does
    std::ofstream(data.path / "recording_2026_12_24_10_00_01_000.mp4") << "not a video";
    // Without the "recording_" start of the name the file is neither listed nor removed, playable
    // or not.
    std::ofstream(data.path / "notes.mp4") << "not ours";
    const auto since = wp::Log::Next();
    AppRun run(data.path);
    std::ofstream(data.path / "recording_listed.mp4") << "listed clips are never probed";
    // Listed before the first frame, so recovery finds it named already. Its content is no video,
    // so being listed is what keeps it from being removed.
    run.saver->AddRecord("listed", (data.path / "recording_listed.mp4").string());
    // The probes run on a worker: wait for them.
    run.rt.Step(1.0 / 60);
    run.rt.Step(1.0 / 60);
    EXPECT_TRUE(wp::test::Settle(run.rt, [&] { run.rt.Step(1.0 / 60); }, [&] { return run.rt.Dispatcher().PendingWork() == 0; }));
    ASSERT_EQ(run.saver->Records().size(), 2u);
    // The recovered clip is appended after the listed one, under its canonical path.
    EXPECT_EQ(run.saver->Records()[1].Path, std::filesystem::canonical(data.path / "recording_2026_12_24_10_00_00_000.mp4").string());
    EXPECT_EQ(run.saver->Records()[1].Name.substr(0, 8), "Record 0");
    EXPECT_FALSE(std::filesystem::exists(data.path / "recording_2026_12_24_10_00_01_000.mp4"));
    EXPECT_TRUE(std::filesystem::exists(data.path / "notes.mp4"));
    EXPECT_TRUE(std::filesystem::exists(data.path / "recording_listed.mp4"));
    bool removedLine = false;
    for (const auto& line : wp::Log::Since(since))
        removedLine |= line.text.rfind("Removed a recording that cannot be played: ", 0) == 0;
    EXPECT_TRUE(removedLine);
    // Stored at once: the next run lists it too.
    AppRun again(data.path);
    // Read without stepping a frame, so both clips come from the stored list and not from a second
    // recovery.
    EXPECT_EQ(again.saver->Records().size(), 2u);
}

} // namespace
