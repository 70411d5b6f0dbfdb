// sheet-sync: refreshes a chat lines table from its spreadsheet tab or a tab-separated export.
//
//   sheet-sync content/tables/ChatConfigSO_Woodknocker.json              download the table's tab
//   sheet-sync TABLE --tsv export.tsv                                    use a saved export
//   sheet-sync TABLE --url http://host/export.tsv                        fetch the export from a URL
//   sheet-sync TABLE --open                                              print the tab's edit address
#include "app/data/SheetSync.h"

#include "app/data/GoogleSheetHelper.h"
#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <nlohmann/json.hpp>

// Turns the command line into SheetSyncOptions and hands them to SheetSync::Run, which does the
// work; what remains here is reporting. With --open it stops earlier: it takes the two ids from
// the table file, prints the address and never calls Run. Results meant for other programs go to
// standard output, messages to standard error, and the exit code is 1 when an error was reported.
int main(int argc, char** argv)
{
    SheetSyncOptions o;
    std::string table, tsv, url, tsvCache, jsonCache;
    bool open = false;
    CLI::App cli { "Refreshes a chat lines table (its \"_datas\") from the spreadsheet tab it names" };
    cli.add_option("table", table, "The chat lines table file (JSON with _sheetId, _gridId, _datas)")->required();
    // The option is kept so that --url can exclude it: giving both is a parse error.
    auto* tsvOpt = cli.add_option("--tsv", tsv, "Read this tab-separated export instead of downloading");
    cli.add_option("--url", url, "Download the tab-separated export from this URL")->excludes(tsvOpt);
    cli.add_option("--service", o.service, "Address of the spreadsheet service");
    cli.add_option("--tsv-cache", tsvCache, "Keep the downloaded text here (instead of the table's _tsvCachePath)");
    cli.add_option("--json-cache", jsonCache, "Keep the converted JSON here (instead of the table's _jsonCachePath)");
    cli.add_flag("--no-cache", o.noCache, "Write no cache files");
    cli.add_flag("--dry-run", o.dryRun, "Print the new table instead of writing anything");
    cli.add_flag("--open", open, "Print the address for editing the tab and stop");
    // Returns from main by itself on a bad command line or --help, so the code below sees only
    // parsed options.
    CLI11_PARSE(cli, argc, argv);
    wp::Log::SetConsoleEnabled(false);

    o.table = table;
    // Copied only when not empty, here and for the three below, so an option left out keeps the
    // default in SheetSyncOptions.
    if (!tsv.empty())
        o.tsv = tsv;
    if (!url.empty())
        o.url = url;
    if (!tsvCache.empty())
        o.tsvCache = tsvCache;
    if (!jsonCache.empty())
        o.jsonCache = jsonCache;

    if (open) {
        auto text = wp::FileStore::Read(o.table);
        // An unreadable file gives null and malformed text a discarded value instead of an
        // exception. Neither is an object, so both reach CheckIds as empty ids.
        auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        std::string sheet = json.is_object() ? json.value("_sheetId", "") : "";
        std::string grid = json.is_object() ? json.value("_gridId", "") : "";
        if (auto e = GoogleSheetHelper::CheckIds(sheet, grid); !e.empty()) {
            std::fprintf(stderr, "sheet-sync: %s: %s\n", table.c_str(), e.c_str());
            return 1;
        }
        std::printf("%s\n", GoogleSheetHelper::EditUrl(sheet, grid, o.service).c_str());
        return 0;
    }

    SheetSyncResult r = SheetSync::Run(o);
    // Notes come before the error check, so they are shown for failed runs as well.
    if (!r.notes.empty())
        std::fprintf(stderr, "%s", r.notes.c_str());
    if (!r.error.empty()) {
        std::fprintf(stderr, "sheet-sync: %s (nothing written)\n", r.error.c_str());
        return 1;
    }
    // A dry run prints the table alone, without the summary, so it can be redirected to a file.
    if (o.dryRun)
        std::fwrite(r.output.data(), 1, r.output.size(), stdout);
    else
        std::fprintf(stderr, "sheet-sync: %s: %zu line pairs\n", table.c_str(), r.lines);
    return 0;
}
