/*
 * Turns a spreadsheet tab into JSON records in stages: ids are checked and put into an address,
 * the tab's text is fetched, and the text is split into lines and cells that become one object per
 * row. Errors travel as returned text, so a stage goes on only after the one before it returned an
 * empty string. While converting, cells are views into the caller's text; they become owned
 * strings when stored as names or values.
 */
#include "app/data/GoogleSheetHelper.h"

#include "engine/platform/FileStore.h"
#include "engine/platform/HttpClient.h"

#include <glib.h>

#include <cstring>
#include <fmt/format.h>
#include <unordered_map>

namespace {

bool IsIdChar(char c)
{
    // Plain ASCII ranges keep the test independent of the locale, which the isalnum family is not.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Whether s is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF), by
// GLib's validator. A NUL byte is no text a sheet cell can hold, and GLib refuses it too.
bool IsUtf8(std::string_view s) { return g_utf8_validate_len(s.data(), s.size(), nullptr); }

// Calls onLine for every line of text, split at "\r\n", "\r" or "\n"; empty lines count.
template <typename F>
void ForEachLine(std::string_view text, F&& onLine)
{
    // For "a\r\nb" the loop reports "a" at index 1, skips the "\n" so the pair counts as one
    // break, and sets start to 3; "b" is reported after the loop. Text ending in a break therefore
    // yields one last empty line.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        onLine(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    onLine(text.substr(start));
}

void SplitCells(std::string_view line, std::vector<std::string_view>& cells)
{
    // The caller reuses the vector from line to line, so old cells must go first. A line with n
    // tabs gives n + 1 cells: "a\t\tb" gives "a", "" and "b", and an empty line gives one empty
    // cell.
    cells.clear();
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
    cells.push_back(line.substr(start));
}

} // namespace

std::string GoogleSheetHelper::ExportUrl(const std::string& sheetId, const std::string& gridId, std::string_view service)
{
    return fmt::format("{}/spreadsheets/d/{}/export?gid={}&format=tsv", service, sheetId, gridId);
}

std::string GoogleSheetHelper::EditUrl(const std::string& sheetId, const std::string& gridId, std::string_view service)
{
    return fmt::format("{}/spreadsheets/d/{}/edit#gid={}", service, sheetId, gridId);
}

std::string GoogleSheetHelper::CheckIds(const std::string& sheetId, const std::string& gridId)
{
    auto check = [](const char* what, const std::string& id) -> std::string {
        if (id.empty())
            return fmt::format("the {} is empty", what);
        for (char c : id)
            if (!IsIdChar(c))
                return fmt::format("the {} \"{}\" may hold only letters, digits, \"-\" and \"_\"", what, id);
        return {};
    };
    // The sheet id is checked first, so when both ids are bad only its error is returned.
    if (auto e = check("sheet id", sheetId); !e.empty())
        return e;
    return check("grid id", gridId);
}

std::string GoogleSheetHelper::ConvertTSVTextToJsonListObject(std::string_view tsv, nlohmann::ordered_json& records)
{
    // A byte-order mark would otherwise become part of the first column's name.
    if (tsv.substr(0, 3) == "\xEF\xBB\xBF")
        tsv.remove_prefix(3);
    records = nlohmann::ordered_json::array();
    // Sheets run to thousands of rows: size the containers once instead of growing them.
    size_t lineBreaks = 0;
    // Every line but the first becomes a record, so with single-character breaks this count is
    // exactly the number of records. "\r\n" counts twice, which merely reserves more than needed.
    for (char c : tsv)
        lineBreaks += c == '\n' || c == '\r';
    records.get_ref<nlohmann::ordered_json::array_t&>().reserve(lineBreaks);
    std::vector<std::string> names;
    std::vector<std::string_view> cells;
    std::string error;
    size_t lineNumber = 0;
    ForEachLine(tsv, [&](std::string_view line) {
        ++lineNumber;
        // ForEachLine cannot be stopped early, so after an error the remaining lines are passed
        // over and the first error is kept.
        if (!error.empty())
            return;
        SplitCells(line, cells);
        if (lineNumber == 1) {
            std::unordered_map<std::string_view, size_t> seen;
            for (size_t i = 0; i < cells.size(); ++i) {
                if (!IsUtf8(cells[i])) {
                    error = fmt::format("line 1, column {}: the column name is not UTF-8 text", i + 1);
                    return;
                }
                // A failed emplace returns the entry of the earlier column, which supplies the
                // first number in the message. Empty names count too: the header "a\t\t" fails
                // with columns 2 and 3.
                auto [it, fresh] = seen.emplace(cells[i], i);
                if (!fresh) {
                    error = fmt::format("two columns are named \"{}\" (columns {} and {})", cells[i], it->second + 1, i + 1);
                    return;
                }
            }
            names.assign(cells.begin(), cells.end());
            return;
        }
        auto& record = records.emplace_back(nlohmann::ordered_json::object());
        auto& pairs = record.get_ref<nlohmann::ordered_json::object_t&>();
        // Cells beyond the last named column are ignored, and a row with fewer cells simply lacks
        // the later keys.
        const size_t n = std::min(cells.size(), names.size());
        pairs.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            // An empty cell leaves its key out, so a blank line becomes an empty object;
            // SheetSync::Run recognises blank rows by that.
            if (cells[i].empty())
                continue;
            if (!IsUtf8(cells[i])) {
                error = fmt::format("line {}, column \"{}\": the cell is not UTF-8 text", lineNumber, names[i]);
                return;
            }
            // Names are unique (checked above), so each pair is appended without a search.
            pairs.emplace_back(names[i], std::string(cells[i]));
        }
    });
    // Drops the rows converted before the error, so the caller never gets a partial table.
    if (!error.empty())
        records = nlohmann::ordered_json::array();
    return error;
}

std::string GoogleSheetHelper::ConvertToJson(const nlohmann::ordered_json& records)
{
    // Compact output with non-ASCII text left unescaped. The strict handler throws on invalid
    // UTF-8, which records from ConvertTSVTextToJsonListObject cannot contain because names and
    // cells were checked there.
    return records.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
}

std::string GoogleSheetHelper::Download(const std::string& sheetId, const std::string& gridId, std::string& tsv,
    std::string_view service)
{
    if (auto error = CheckIds(sheetId, gridId); !error.empty())
        return error;
    const std::string url = ExportUrl(sheetId, gridId, service);
    wp::HttpResult result = wp::HttpClient::Fetch(url);
    // On failure tsv keeps its former content; it is assigned only once the fetch has succeeded.
    if (!result.Ok())
        return fmt::format("download of {} failed: {}", url, result.error.empty() ? "no answer" : result.error);
    tsv = std::move(result.body);
    return {};
}

std::string GoogleSheetHelper::Convert(std::string_view tsv, const std::filesystem::path& tsvCachePath,
    const std::filesystem::path& jsonCachePath, nlohmann::ordered_json& records)
{
    // Conversion comes before the writes, so text that does not convert cannot replace a good
    // cache file.
    if (auto error = ConvertTSVTextToJsonListObject(tsv, records); !error.empty())
        return error;
    if (!tsvCachePath.empty())
        if (auto written = wp::FileStore::WriteAtomically(tsvCachePath, std::string(tsv)); !written)
            return written.error();
    if (!jsonCachePath.empty())
        if (auto written = wp::FileStore::WriteAtomically(jsonCachePath, ConvertToJson(records)); !written)
            return written.error();
    return {};
}

std::string GoogleSheetHelper::RowError(size_t record, const std::string& error)
{
    return fmt::format("line {}: {}", record + 2, error);
}
