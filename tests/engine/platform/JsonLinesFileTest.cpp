/*
 * Checks that JSON records appended to a file can be read back, through JsonLinesFile directly and
 * through JsonLinesAttribution, which also shows its records in an EventLog. Each test writes into
 * its own temporary directory and then reads the files themselves. The cases cover a full file, a
 * record cut short by an earlier process and a path that cannot be created.
 */
#include "engine/platform/JsonLinesFile.h"
#include "engine/platform/JsonLinesAttribution.h"
#include "tests/support/TempDir.h"
#include "tests/support/JsonLines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace wp {
namespace {

namespace fs = std::filesystem;

using wp::test::TempDir;

using wp::test::ReadJsonLines;

TEST(JsonLinesFile, AppendsLinesAndStartsAFreshFileWhenFull)
{
    TempDir dir;
    // Nothing here creates the logs directory, so the file class has to make it before the first
    // line.
    const fs::path file = dir.path / "logs" / "events.jsonl";
    JsonLinesFile log(file, 100);
    for (int i = 0; i < 7; ++i) {
        auto line = log.Append({ { "i", i }, { "pad", "0123456789" } });
        ASSERT_TRUE(line && !line->empty());
    }

    // Each line is 26 bytes: three fit in 100, so the fourth and the seventh began new files.
    auto current = ReadJsonLines(file);
    // With its newline a line takes 27 bytes: three make 81 and a fourth would make 108. The
    // second change of file, at i = 6, put records 3 to 5 here in place of 0 to 2.
    auto previous = ReadJsonLines(fs::path(file).concat(".1"));
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0]["i"], 6);
    ASSERT_EQ(previous.size(), 3u);
    EXPECT_EQ(previous[0]["i"], 3);
    EXPECT_EQ(previous[2]["i"], 5);
}

TEST(JsonLinesFile, ALineCutOffByAKillDoesNotSwallowTheNextRecord)
{
    TempDir dir;
    const fs::path file = dir.path / "analytics.jsonl";
    // The second record has no closing brace and no newline, as if the process had died while
    // writing it.
    std::ofstream(file, std::ios::binary) << "{\"event\":\"a\"}\n{\"event\":\"b\",\"param";
    JsonLinesFile log(file);
    ASSERT_TRUE(log.Append({ { "event", "c" } }));
    ASSERT_TRUE(log.Append({ { "event", "d" } }));
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The fragment is kept but ended with a newline before the next record, so only that one line
    // is unreadable. The record after it gets no extra blank line.
    EXPECT_EQ(text, "{\"event\":\"a\"}\n{\"event\":\"b\",\"param\n{\"event\":\"c\"}\n{\"event\":\"d\"}\n");
}

TEST(JsonLinesFile, ReportsWhyALineCouldNotBeWritten)
{
    TempDir dir;
    // An ordinary file stands where a directory is needed, so the append fails whatever
    // permissions the test runs with.
    std::ofstream(dir.path / "blocker") << "x";
    JsonLinesFile log(dir.path / "blocker" / "events.jsonl");
    auto line = log.Append({ { "a", 1 } });
    ASSERT_FALSE(line);
    EXPECT_NE(line.error().find("blocker"), std::string::npos) << line.error();
}

TEST(JsonLinesAttribution, EventsAndRevenueReportsAreStoredAndShown)
{
    TempDir dir;
    EventLog events;
    // A fixed clock lets the stored time be compared as exact text.
    JsonLinesAttribution attribution(dir.path / "attribution.jsonl", events, [] { return DateTime { 2026, 2, 3, 4, 5, 6 }; });

    ASSERT_TRUE(attribution.SendEvent("af_inters_displayed", {}));
    ASSERT_TRUE(attribution.LogAdRevenue({ .network = "HouseAds",
        .mediationNetwork = "house_mediation",
        .revenue = 0.0125,
        .currency = "USD",
        .parameters = { { "ad_format", "INTER" }, { "placement", "select_call" } } }));

    auto stored = ReadJsonLines(dir.path / "attribution.jsonl");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], nlohmann::json::parse(
        R"({"time":"2026-02-03T04:05:06","name":"af_inters_displayed","params":{}})"));
    EXPECT_EQ(stored[1]["name"], "ad_revenue");
    EXPECT_DOUBLE_EQ(stored[1]["revenue"].get<double>(), 0.0125);
    EXPECT_EQ(stored[1]["network"], "HouseAds");
    EXPECT_EQ(stored[1]["mediation_network"], "house_mediation");
    EXPECT_EQ(stored[1]["params"]["placement"], "select_call");

    auto shown = events.OfKind("attribution");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["name"], "af_inters_displayed");
    EXPECT_EQ(shown[0]["params"], nlohmann::json::object());
    // An event without revenue has no such key at all, rather than a zero.
    EXPECT_FALSE(shown[0].contains("revenue"));
    EXPECT_DOUBLE_EQ(shown[1]["revenue"].get<double>(), 0.0125);
    EXPECT_EQ(shown[1]["params"]["ad_format"], "INTER");
}

} // namespace
} // namespace wp
