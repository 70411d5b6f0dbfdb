/*
 * These tests run the whole sheet sync against a temporary folder: a JSON table goes in, a
 * tab-separated export replaces its rows, and the rewritten table and its caches are read back
 * from disk. The export comes either from a local file or from a loopback server standing where
 * the spreadsheet service would be. The refusal cases share one parameterised body, which expects
 * an exact error text and then checks that the table is byte for byte what it was and that no
 * cache appeared.
 */
#include "DataTestSupport.h"

#include "app/data/SheetSync.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

using namespace datatest;

namespace {

// Every cell of the old row reads "old", so a row that survives the sync is easy to spot. The
// settings come before the rows, and the first test expects that key order back.
const std::string Table = R"({
  "_sheetId": "Sheet-7",
  "_gridId": "12",
  "_tsvCachePath": "cache/lines.tsv",
  "_jsonCachePath": "cache/lines.json",
  "_datas": [ { "Index": 0, "EN_S": "old", "EN_R": "old", "VN_S": "old", "VN_R": "old" } ]
})";

const std::string Export = "Index\tEN_S\tEN_R\tVN_S\tVN_R\r\n"
                           "0\tC:\\path \"quoted\"\tHey\tChào\tỪ\r\n"
                           "1\tBye\x01\tCiao\tTạm biệt\t\r\n";

} // namespace

TEST(SheetSync, ReplacesTheRowsKeepsTheSettingsAndWritesTheCaches)
{
    TempDir dir;
    WriteBytes(dir.path / "tables" / "ChatConfigSO_X.json", Table);
    WriteBytes(dir.path / "export.tsv", Export);
    SheetSyncOptions o;
    o.table = dir.path / "tables" / "ChatConfigSO_X.json";
    o.tsv = dir.path / "export.tsv";
    auto r = SheetSync::Run(o);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.lines, 2u);
    EXPECT_EQ(r.notes, "line 4 has no cells; left out\n"); // the export's final line break

    // The ordered type keeps keys as the file has them; plain nlohmann::json would sort them and
    // hide a changed order.
    auto written = nlohmann::ordered_json::parse(ReadBytes(o.table));
    std::vector<std::string> keys;
    for (auto& [k, v] : written.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string> { "_sheetId", "_gridId", "_tsvCachePath", "_jsonCachePath", "_datas" }));
    ASSERT_EQ(written["_datas"].size(), 2u);
    EXPECT_EQ(written["_datas"][0]["Index"], 0);
    EXPECT_EQ(written["_datas"][0]["EN_S"], "C:\\path \"quoted\"");
    EXPECT_EQ(written["_datas"][1]["EN_S"], "Bye\x01");
    EXPECT_EQ(written["_datas"][1]["VN_R"], "");
    // The cache paths in the table are relative to the table's own folder, hence "tables/cache"
    // and not "cache" beside the export.
    EXPECT_EQ(ReadBytes(dir.path / "tables" / "cache" / "lines.tsv"), Export);
    auto cached = nlohmann::json::parse(ReadBytes(dir.path / "tables" / "cache" / "lines.json"));
    EXPECT_EQ(cached[0]["EN_S"], "C:\\path \"quoted\"");
    EXPECT_EQ(cached.size(), 3u);
}

TEST(SheetSync, DownloadsTheTabTheTableNames)
{
    TempDir dir;
    wp::test::LoopbackHttpServer server;
    server.Route("/spreadsheets/d/Sheet-7/export", { .body = "Index\tEN_S\n4\tfrom the sheet" });
    WriteBytes(dir.path / "t.json", Table);
    SheetSyncOptions o;
    o.table = dir.path / "t.json";
    o.service = server.Url("");
    // The table names two cache paths, but this option overrides them, so no cache folder may
    // appear.
    o.noCache = true;
    auto r = SheetSync::Run(o);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/spreadsheets/d/Sheet-7/export?gid=12&format=tsv");
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(o.table))["_datas"][0]["EN_S"], "from the sheet");
    EXPECT_FALSE(fs::exists(dir.path / "cache"));
}

struct BadSync {
    const char* name;
    std::string table;
    std::string tsv;
    std::string error;
};

// googletest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const BadSync& c, std::ostream* os) { *os << c.name; }

class SheetSyncRefuses : public testing::TestWithParam<BadSync> { };

TEST_P(SheetSyncRefuses, AndWritesNothing)
{
    TempDir dir;
    WriteBytes(dir.path / "t.json", GetParam().table);
    WriteBytes(dir.path / "e.tsv", GetParam().tsv);
    SheetSyncOptions o;
    o.table = dir.path / "t.json";
    o.tsv = dir.path / "e.tsv";
    // With this path set as well, a refusal is checked against the cache from the options and the
    // one the table names.
    o.tsvCache = dir.path / "c.tsv";
    auto r = SheetSync::Run(o);
    std::string expected = GetParam().error;
    // The temporary folder differs on each run, so messages that quote the table's path carry a
    // seven-character placeholder, filled in here.
    if (auto p = expected.find("{table}"); p != std::string::npos)
        expected.replace(p, 7, o.table.string());
    EXPECT_EQ(r.error, expected);
    EXPECT_EQ(ReadBytes(o.table), GetParam().table);
    EXPECT_FALSE(fs::exists(dir.path / "c.tsv"));
    EXPECT_FALSE(fs::exists(dir.path / "cache"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetSyncRefuses,
    testing::Values(BadSync { "TwoColumnsWithOneName", Table, "Index\tEN_S\tEN_S\n0\ta\tb", "two columns are named \"EN_S\" (columns 2 and 3)" },
        BadSync { "TwoRowsWithOneIndex", Table, "Index\tEN_S\n3\ta\n3\tb", "two rows have Index 3" },
        BadSync { "IndexNotANumber", Table, "Index\tEN_S\n0\ta\nthree\tb", "line 3: column \"Index\" holds \"three\", which is not a whole number" },
        BadSync { "CacheOutsideTheTableFolder", R"({"_jsonCachePath":"../../x.json","_datas":[]})", "Index\n0",
            "{table}: cache path \"../../x.json\" in the table must stay inside the table's folder" },
        BadSync { "TableNotJson", "{", "Index\n0", "{table}: not a JSON object" }),
    [](const auto& info) { return std::string(info.param.name); });
