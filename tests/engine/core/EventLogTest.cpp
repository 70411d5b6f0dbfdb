#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace wp;
namespace fs = std::filesystem;

namespace {

nlohmann::json Fields(int64_t i) { return { { "i", i }, { "name", "button" + std::to_string(i) } }; }
const char* KindOf(int64_t i) { return i % 2 ? "sound" : "tap"; }

// Every event with n >= since, in order, each as it was emitted.
void ExpectEverySince(const EventLog& log, int64_t since, int64_t total)
{
    int64_t next = -1;
    const auto events = log.Since(since, &next);
    EXPECT_EQ(next, total);
    const int64_t from = std::clamp<int64_t>(since, 0, total);
    ASSERT_EQ(events.size(), static_cast<size_t>(total - from)) << "since " << since;
    for (size_t k = 0; k < events.size(); ++k) {
        const int64_t n = from + static_cast<int64_t>(k);
        ASSERT_EQ(events[k]["n"], n) << "since " << since;
        EXPECT_EQ(events[k]["i"], n);
        EXPECT_EQ(events[k]["kind"], KindOf(n));
        EXPECT_EQ(events[k]["name"], "button" + std::to_string(n));
    }
}

// The spill file this process holds open: unlinked, so only /proc still names it.
std::vector<fs::path> OpenSpillFiles()
{
    std::vector<fs::path> found;
    for (auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = fs::read_symlink(fd.path(), ec).string();
        if (!ec && target.find("wobblepop-spill-") != std::string::npos)
            found.push_back(fd.path());
    }
    return found;
}

// The warnings of the event log about its spill file since a log line number.
int Warnings(int64_t since)
{
    int count = 0;
    for (auto& line : Log::Since(since))
        if (line.level == LogLevel::Warning && line.text.rfind("Event log:", 0) == 0)
            ++count;
    return count;
}

} // namespace

// A long session emits without end: memory keeps the newest events within its budget, the older
// ones go to the spill file, and a reader asking from any number gets every event from there on.
TEST(EventLogTest, ASinceAnywhereGetsEveryEventFromThereOn)
{
    test::TempDir folder("wp-events");
    const size_t budget = 16 * 1024;
    EventLog log(budget, folder.path);
    const int64_t total = 3000;
    for (int64_t i = 0; i < total; ++i)
        log.Emit(KindOf(i), Fields(i));
    EXPECT_LE(log.KeptBytes(), budget);
    EXPECT_EQ(log.Next(), total);
    const int64_t inMemory = log.Spilled();
    ASSERT_GT(inMemory, 2 * SpillingLog::kIndexStride) << "the older events went to the file";
    ASSERT_LT(inMemory, total - 2);

    const int64_t stride = SpillingLog::kIndexStride;
    for (int64_t since : { int64_t { -5 }, int64_t { 0 }, int64_t { 1 }, stride - 1, stride, stride + 1, 2 * stride + 7,
             inMemory - 1, inMemory, inMemory + 1, total - 1, total, total + 10 })
        ExpectEverySince(log, since, total);

    // Of one kind, across the file and memory.
    const auto sounds = log.OfKind("sound", stride - 1);
    ASSERT_EQ(sounds.size(), static_cast<size_t>((total - (stride - 1) + 1) / 2)); // the odd ones
    EXPECT_EQ(sounds.front()["n"], stride - 1);
    EXPECT_EQ(sounds.back()["n"], total - 1);

    // The file is private, and gone from the folder already: nothing is left behind, however the
    // process ends.
    EXPECT_TRUE(fs::is_empty(folder.path));
    int mine = 0;
    for (auto& fd : OpenSpillFiles()) {
        if (fs::read_symlink(fd).string().find(folder.path.string()) == std::string::npos)
            continue;
        struct stat st { };
        ASSERT_EQ(::stat(fd.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ++mine;
    }
    EXPECT_EQ(mine, 1);

    // An event larger than the whole budget is kept and read back whole.
    log.Emit("big", { { "text", std::string(2 * budget, 'x') } });
    log.Emit("tap", Fields(total + 1));
    const auto last = log.Since(total);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0]["text"], std::string(2 * budget, 'x'));
    EXPECT_EQ(last[1]["n"], total + 1);
}

// Hours of events in the app's default budget: memory stays within it, every event can be read.
TEST(EventLogTest, AHundredThousandEventsStayWithinTheBudget)
{
    EventLog log;
    const int64_t total = 100'000;
    size_t most = 0;
    for (int64_t i = 0; i < total; ++i) {
        log.Emit("sound", { { "action", "play" }, { "id", "tap" + std::to_string(i % 40) }, { "channel", i % 4 }, { "i", i } });
        most = std::max(most, log.KeptBytes());
    }
    EXPECT_LE(most, EventLog::kDefaultBudget);
    EXPECT_GT(log.Spilled(), total / 2);
    const auto all = log.Since(0);
    ASSERT_EQ(all.size(), static_cast<size_t>(total));
    for (int64_t n = 0; n < total; n += 997)
        ASSERT_EQ(all[static_cast<size_t>(n)]["i"], n);
    const auto middle = log.Since(total / 2 + 3);
    ASSERT_FALSE(middle.empty());
    EXPECT_EQ(middle.front()["n"], total / 2 + 3);
    EXPECT_EQ(middle.size(), static_cast<size_t>(total / 2 - 3));
}

// Where no spill file can be made, every event stays in memory (none is lost) and it is logged once.
TEST(EventLogTest, NoFolderForTheSpillKeepsEveryEventInMemory)
{
    test::TempDir folder("wp-events");
    const fs::path notAFolder = folder.path / "file";
    std::ofstream(notAFolder) << "x";
    const int64_t logFrom = Log::Next();
    EventLog log(4096, notAFolder);
    const int64_t total = 500;
    for (int64_t i = 0; i < total; ++i)
        log.Emit(KindOf(i), Fields(i));
    EXPECT_EQ(log.Spilled(), 0);
    EXPECT_GT(log.KeptBytes(), 4096u);
    for (int64_t since : { 0, 1, 250, 499, 500 })
        ExpectEverySince(log, since, total);
    EXPECT_EQ(Warnings(logFrom), 1);
}

// The disk fills while the session goes on (a file size limit stands in for it): what could not be
// written stays in memory, a half-written block is cut off again, and once writing works again
// the file takes up where it stopped.
TEST(EventLogTest, AFullDiskKeepsTheEventsInMemoryUntilWritingWorksAgain)
{
    test::TempDir folder("wp-events");
    const size_t budget = 8 * 1024;
    EventLog log(budget, folder.path);
    const int64_t logFrom = Log::Next();
    int64_t total = 0;
    while (log.Spilled() == 0)
        log.Emit(KindOf(total), Fields(total)), ++total;

    rlimit before { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    full.rlim_cur = 20 * 1024; // a few blocks more, the last of them written in part
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    for (int i = 0; i < 1500; ++i)
        log.Emit(KindOf(total), Fields(total)), ++total;
    const int64_t spilledWhileFull = log.Spilled();
    const size_t keptWhileFull = log.KeptBytes();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_GT(keptWhileFull, 2 * budget) << "what could not be written stayed in memory";
    EXPECT_EQ(Warnings(logFrom), 1);
    for (int64_t since : { int64_t { 0 }, spilledWhileFull - 1, spilledWhileFull, total - 1 })
        ExpectEverySince(log, since, total);

    // Free space again: the next block takes the backlog to the file.
    for (int i = 0; i < 1500; ++i)
        log.Emit(KindOf(total), Fields(total)), ++total;
    EXPECT_LE(log.KeptBytes(), budget);
    EXPECT_GT(log.Spilled(), spilledWhileFull);
    for (int64_t since : { int64_t { 0 }, spilledWhileFull - 1, spilledWhileFull, log.Spilled(), total - 1 })
        ExpectEverySince(log, since, total);
    EXPECT_EQ(Warnings(logFrom), 1);
}

TEST(EventLogTest, AFieldThatIsNotUtf8IsKeptRepaired)
{
    EventLog log;
    log.Emit("toast", { { "text", std::string("caf\xC3", 4) } });
    const auto events = log.Since(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["text"], "caf\xEF\xBF\xBD");
}

// The log's capture buffer (the automation `logs` command) spills the same way; a line's level
// and text (newlines and quotes too) come back from the file as they were.
TEST(LogCaptureTest, EveryLineFromAnyNumberOnIsKept)
{
    Log::SetConsoleEnabled(false);
    Log::ClearCapture();
    const int64_t first = Log::Next();
    const std::string line(1000, 'l');
    const int lines = static_cast<int>(2 * Log::kCaptureBudget / line.size());
    for (int i = 0; i < lines; ++i) {
        if (i % 3)
            Log::Info("{} {}", i, line);
        else
            Log::Error("{} \"{}\"\n{}", i, i, line);
    }
    auto text = [&](int i) { return i % 3 ? std::to_string(i) + " " + line : fmt::format("{} \"{}\"\n{}", i, i, line); };
    for (int since : { 0, 1, lines / 2, lines - 1, lines }) {
        int64_t next = 0;
        const auto kept = Log::Since(first + since, &next);
        EXPECT_EQ(next, first + lines);
        ASSERT_EQ(kept.size(), static_cast<size_t>(lines - since));
        for (size_t k = 0; k < kept.size(); ++k) {
            const int i = since + static_cast<int>(k);
            ASSERT_EQ(kept[k].n, first + i);
            EXPECT_EQ(kept[k].level, i % 3 ? LogLevel::Info : LogLevel::Error);
            EXPECT_EQ(kept[k].text, text(i));
        }
    }
    EXPECT_TRUE(Log::Contains(text(1), first));
    EXPECT_FALSE(Log::Contains(text(1), first + 2));
    Log::ClearCapture();
    EXPECT_TRUE(Log::Since(0).empty());
    EXPECT_EQ(Log::Next(), first + lines) << "numbers go on";
    Log::SetConsoleEnabled(true);
}
