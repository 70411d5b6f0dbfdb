#include "DataTestSupport.h"

#include "app/data/ChatConfigItem.h"
#include "app/data/GoogleSheetHelper.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

using namespace datatest;

namespace {

struct ConversionCase {
    const char* name;
    std::string tsv;
    std::string json;
};

// Makes GoogleTest print the short case name instead of the bytes of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

std::string Converted(const std::string& tsv)
{
    nlohmann::ordered_json records;
    auto error = GoogleSheetHelper::ConvertTSVTextToJsonListObject(tsv, records);
    // A failed EXPECT lets the function go on to its return; ASSERT cannot be used in a function
    // that returns a value.
    EXPECT_EQ(error, "");
    return GoogleSheetHelper::ConvertToJson(records);
}

} // namespace

class SheetConversion : public testing::TestWithParam<ConversionCase> { };

TEST_P(SheetConversion, WritesTheExpectedJson)
{
    EXPECT_EQ(Converted(GetParam().tsv), GetParam().json);
}

// An empty cell is dropped but still takes up its column, so in the second case 3 belongs to C and
// not to B. A carriage return followed by a line feed counts as one break. A break at the very end
// opens one more line, which is why that case has an extra empty record.
INSTANTIATE_TEST_SUITE_P(Cases, SheetConversion,
    testing::Values(
        ConversionCase { "ValuesAreTextInColumnOrder", "Index\tEN_S\tEN_R\n0\tHi\tHello", R"([{"Index":"0","EN_S":"Hi","EN_R":"Hello"}])" },
        ConversionCase { "EmptyCellsAreLeftOut", "A\tB\tC\n1\t\t3", R"([{"A":"1","C":"3"}])" },
        ConversionCase { "AShortLastRowKeepsOnlyItsCells", "A\tB\tC\n1\t2\t3\n4", R"([{"A":"1","B":"2","C":"3"},{"A":"4"}])" },
        ConversionCase { "CellsBeyondTheColumnsAreIgnored", "A\n1\t2", R"([{"A":"1"}])" },
        ConversionCase { "EveryLineBreakKindSplits", "A\r\n1\r2\n3", R"([{"A":"1"},{"A":"2"},{"A":"3"}])" },
        ConversionCase { "ATrailingLineBreakGivesAnEmptyRecord", "A\n1\n", R"([{"A":"1"},{}])" },
        ConversionCase { "EmptyLinesAreRecords", "A\n\n1", R"([{},{"A":"1"}])" },
        ConversionCase { "DoubleQuotesAreEscaped", "A\nsay \"hi\"", R"([{"A":"say \"hi\""}])" },
        ConversionCase { "BackslashesAreEscapedToReadBack", "A\nC:\\temp\\n", R"([{"A":"C:\\temp\\n"}])" },
        ConversionCase { "OnlyNamesGiveNoRecords", "A\tB", "[]" },
        ConversionCase { "EmptyTextGivesNoRecords", "", "[]" },
        ConversionCase { "AByteOrderMarkIsNotPartOfTheFirstName", "\xEF\xBB\xBFIndex\n3", R"([{"Index":"3"}])" },
        ConversionCase { "Utf8TextStaysAsItIs", "EN\tVN\nHello\tXin chào", R"([{"EN":"Hello","VN":"Xin chào"}])" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SheetConversion, EveryCellReadsBackExactly)
{
    // These cells would suffer from missing or doubled escaping. If the backslash before u0041
    // were not escaped, a parser would read the letter A. Tabs and line breaks are absent because
    // they separate cells and rows; the outer spaces of the last cell must survive.
    const std::vector<std::string> cells = { "back\\slash", "\\\"", "bell\x07", "\x01\x1f", "form\ffeed\bback",
        "\\u0041 is not A", "quote \" inside", "trailing \\", "😀 ñ", "{\"json\":[1]}", " spaced " };
    std::string tsv = "Index\tText\n";
    for (size_t i = 0; i < cells.size(); ++i)
        tsv += std::to_string(i) + "\t" + cells[i] + "\n";
    auto parsed = nlohmann::json::parse(Converted(tsv));
    ASSERT_EQ(parsed.size(), cells.size() + 1); // the trailing line break adds an empty record
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(parsed[i]["Index"], std::to_string(i));
        EXPECT_EQ(parsed[i]["Text"], cells[i]) << "cell " << i;
    }
}

TEST(SheetConversion, TwoColumnsWithOneNameFailNamingTheColumn)
{
    TempDir dir;
    nlohmann::ordered_json records;
    // The duplicate is found before anything is written, so neither cache file appears and the
    // records stay empty.
    auto error = GoogleSheetHelper::Convert("Index\tEN_S\tIndex\n1\ta\t2", dir.path / "sheet.tsv", dir.path / "sheet.json", records);
    EXPECT_EQ(error, "two columns are named \"Index\" (columns 1 and 3)");
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(fs::exists(dir.path / "sheet.tsv"));
    EXPECT_FALSE(fs::exists(dir.path / "sheet.json"));
}

TEST(SheetConversion, ACellThatIsNotUtf8FailsNamingItsPlace)
{
    nlohmann::ordered_json records;
    auto error = GoogleSheetHelper::ConvertTSVTextToJsonListObject("Index\tEN_S\n1\tok\n2\tcaf\xe9", records);
    EXPECT_EQ(error, "line 3, column \"EN_S\": the cell is not UTF-8 text");
    // Well-formed bytes that are still no text: an overlong slash, a surrogate, past U+10FFFF, NUL.
    for (std::string cell : { std::string("\xc0\xaf"), std::string("\xed\xa0\x80"), std::string("\xf4\x90\x80\x80"), std::string("a\0b", 3) }) {
        // The NUL case is built with an explicit length of 3, as the string would otherwise stop
        // after the a.
        error = GoogleSheetHelper::ConvertTSVTextToJsonListObject("Index\tEN_S\n1\t" + cell, records);
        EXPECT_EQ(error, "line 2, column \"EN_S\": the cell is not UTF-8 text") << testing::PrintToString(cell);
    }
    // The counterpart to the failures: complete sequences of three and four bytes are accepted.
    EXPECT_EQ(GoogleSheetHelper::ConvertTSVTextToJsonListObject("Index\tEN_S\n1\tB\xe1\xba\xa1n \xf0\x9f\x98\x80", records), "");
}

TEST(SheetRecords, TextValuesBecomeFieldsAndBadNumbersNameTheirLine)
{
    nlohmann::ordered_json records;
    // Note has no matching field and is ignored. The second row starts with two empty cells, so
    // its only text lands in EN_R.
    ASSERT_EQ(GoogleSheetHelper::ConvertTSVTextToJsonListObject(
                  "Index\tEN_S\tEN_R\tVN_S\tVN_R\tNote\n3\tHi\tHey\tChào\tỪ\tignored\n\t\tonly R", records),
        "");
    std::vector<ChatConfigItem> items;
    ASSERT_EQ(GoogleSheetHelper::ToItems(records, items), "");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Index, 3);
    EXPECT_EQ(items[0].VN_R, "Ừ");
    EXPECT_EQ(items[1].Index, 0); // empty cells keep the defaults
    EXPECT_EQ(items[1].EN_R, "only R");

    ASSERT_EQ(GoogleSheetHelper::ConvertTSVTextToJsonListObject("Index\n1\n2x", records), "");
    EXPECT_EQ(GoogleSheetHelper::ToItems(records, items), "line 3: column \"Index\" holds \"2x\", which is not a whole number");
}

TEST(SheetFetch, DownloadsTheTabWritesBothCachesAndHandsOverTheItems)
{
    wp::Log::SetConsoleEnabled(false);
    TempDir dir;
    wp::test::LoopbackHttpServer server;
    const std::string tsv = "Index\tEN_S\tEN_R\r\n0\tHi \\o/\tHello\r\n1\tBye\t\"See you\"";
    server.Route("/spreadsheets/d/Sheet_1-x/export", { .body = tsv });
    std::vector<ChatConfigItem> got;
    // The callback has already run when GetConfig returns, so got can be checked directly. The
    // cache folder does not exist beforehand and is created on the way.
    auto error = GoogleSheetHelper::GetConfig<ChatConfigItem>(
        "Sheet_1-x", "42", [&](std::vector<ChatConfigItem> items) { got = std::move(items); }, dir.path / "cache" / "lines.tsv",
        dir.path / "cache" / "lines.json", server.Url(""));
    ASSERT_EQ(error, "");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/spreadsheets/d/Sheet_1-x/export?gid=42&format=tsv");
    ASSERT_EQ(got.size(), 2u);
    // Quotes around a cell are ordinary text in this format and stay in the value.
    EXPECT_EQ(got[0].EN_S, "Hi \\o/");
    EXPECT_EQ(got[1].EN_R, "\"See you\"");
    // The text cache holds the response byte for byte, including its carriage returns.
    EXPECT_EQ(ReadBytes(dir.path / "cache" / "lines.tsv"), tsv);
    EXPECT_EQ(ReadBytes(dir.path / "cache" / "lines.json"),
        R"([{"Index":"0","EN_S":"Hi \\o/","EN_R":"Hello"},{"Index":"1","EN_S":"Bye","EN_R":"\"See you\""}])");
}

TEST(SheetFetch, AFailedDownloadCallsNothingAndWritesNothing)
{
    TempDir dir;
    wp::test::LoopbackHttpServer server;
    bool called = false;
    // No route is registered, so the server answers 404. The empty JSON path stands for no JSON
    // cache.
    auto error = GoogleSheetHelper::GetConfig<ChatConfigItem>(
        "missing", "0", [&](auto) { called = true; }, dir.path / "lines.tsv", {}, server.Url(""));
    EXPECT_NE(error.find("HTTP/1.1 404 Not Found"), std::string::npos) << error;
    EXPECT_NE(error.find(server.Url("/spreadsheets/d/missing/export?gid=0&format=tsv")), std::string::npos) << error;
    EXPECT_FALSE(called);
    EXPECT_FALSE(fs::exists(dir.path / "lines.tsv"));
}

TEST(SheetFetch, IdsThatWouldChangeTheAddressAreRefusedBeforeAnyRequest)
{
    wp::test::LoopbackHttpServer server;
    for (auto [sheet, grid] : { std::pair { "a/../b", "0" }, std::pair { "abc", "0&format=csv" }, std::pair { "", "0" },
             std::pair { "abc", "1#x" } }) {
        // The ids would add a path step, a query parameter or a fragment, or leave the sheet id
        // empty. Callback and cache paths are empty, since a refused id must not get that far.
        auto error = GoogleSheetHelper::GetConfig<ChatConfigItem>(sheet, grid, {}, {}, {}, server.Url(""));
        EXPECT_NE(error, "") << sheet << " " << grid;
    }
    EXPECT_TRUE(server.Requests().empty());
    // The tab id follows a # in the edit address, whereas the export address carries it as a query
    // parameter.
    EXPECT_EQ(GoogleSheetHelper::EditUrl("abc", "7"), "https://docs.google.com/spreadsheets/d/abc/edit#gid=7");
}
