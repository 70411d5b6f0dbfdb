#include "engine/core/EventLog.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace wp;

// A long session emits without end: the log keeps the newest events within its budget, numbers
// go on from where they were (a reader asking from an old number starts at the oldest kept),
// and what is read back is what was emitted.
TEST(EventLogTest, KeepsTheNewestWithinItsBudgetAndNumbersGoOn)
{
    const size_t budget = 4096;
    EventLog log(budget);
    const int total = 1000;
    for (int i = 0; i < total; ++i)
        log.Emit(i % 2 ? "sound" : "tap", { { "i", i }, { "name", "button" + std::to_string(i) } });
    EXPECT_LE(log.KeptBytes(), budget);
    EXPECT_EQ(log.Next(), total);

    const auto kept = log.Since(0);
    ASSERT_FALSE(kept.empty());
    ASSERT_LT(kept.size(), static_cast<size_t>(total)) << "the oldest went";
    for (size_t k = 0; k < kept.size(); ++k) {
        const int64_t n = total - static_cast<int64_t>(kept.size()) + static_cast<int64_t>(k);
        EXPECT_EQ(kept[k]["n"], n);
        EXPECT_EQ(kept[k]["i"], n);
        EXPECT_EQ(kept[k]["kind"], n % 2 ? "sound" : "tap");
        EXPECT_EQ(kept[k]["name"], "button" + std::to_string(n));
    }
    const auto lastThree = log.Since(total - 3);
    ASSERT_EQ(lastThree.size(), 3u);
    EXPECT_EQ(lastThree.front()["n"], total - 3);
    const auto sounds = log.OfKind("sound", total - 4);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["n"], total - 3);
    EXPECT_EQ(sounds[1]["n"], total - 1);
    EXPECT_TRUE(log.Since(total).empty());

    // An event larger than the whole budget is still the newest one kept.
    log.Emit("big", { { "text", std::string(2 * budget, 'x') } });
    ASSERT_EQ(log.Since(0).size(), 1u);
    EXPECT_EQ(log.Since(0)[0]["n"], total);
}

TEST(EventLogTest, AFieldThatIsNotUtf8IsKeptRepaired)
{
    EventLog log;
    log.Emit("toast", { { "text", std::string("caf\xC3", 4) } });
    const auto events = log.Since(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["text"], "caf\xEF\xBF\xBD");
}

// The log's capture buffer (the automation `logs` command) is bounded the same way.
TEST(LogCaptureTest, KeepsTheNewestLinesWithinItsBudget)
{
    Log::SetConsoleEnabled(false);
    Log::ClearCapture();
    const int64_t first = Log::Next();
    const std::string line(1000, 'l');
    const int lines = static_cast<int>(2 * Log::kCaptureBudget / line.size());
    for (int i = 0; i < lines; ++i)
        Log::Info("{} {}", i, line);
    const auto kept = Log::Since(first);
    ASSERT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), static_cast<size_t>(lines)) << "the oldest went";
    EXPECT_GT(kept.size(), static_cast<size_t>(lines) / 4) << "most of the budget is used";
    EXPECT_EQ(kept.back().n, first + lines - 1);
    EXPECT_EQ(kept.back().text, std::to_string(lines - 1) + " " + line);
    EXPECT_EQ(kept.front().n, first + lines - static_cast<int64_t>(kept.size()));
    EXPECT_FALSE(Log::Contains("0 " + line, first));
    Log::ClearCapture();
    Log::SetConsoleEnabled(true);
}
