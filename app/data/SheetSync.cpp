/*
 * Replaces the rows of a chat lines table with those of a tab-separated export. The run reads the
 * table, settles the cache paths, obtains the text from one of three sources, converts and checks
 * it, and only then writes files. All results and errors are gathered in one result object, and
 * the whole new table text is built before the first write.
 */
#include "app/data/SheetSync.h"

#include "app/data/ChatConfigItem.h"
#include "app/data/GoogleSheetHelper.h"
#include "engine/platform/FileStore.h"
#include "engine/platform/HttpClient.h"

#include <fmt/format.h>
#include <set>

namespace fs = std::filesystem;

std::string SheetSync::ResolveCachePath(const fs::path& table, const std::string& path, fs::path& resolved)
{
    // Cleared first so that an empty setting, or a refused path, leaves an empty result, which Run
    // takes as "no cache".
    resolved.clear();
    if (path.empty())
        return {};
    fs::path p(path);
    if (p.is_absolute())
        return fmt::format("cache path \"{}\" in the table must be relative to the table's folder", path);
    // The test goes by path component: "a/../b" is refused, while a file named "a..b" passes. With
    // the table "tables/x.json", the path "cache/x.tsv" resolves to "tables/cache/x.tsv".
    for (auto& part : p)
        if (part == "..")
            return fmt::format("cache path \"{}\" in the table must stay inside the table's folder", path);
    resolved = table.parent_path() / p;
    return {};
}

SheetSyncResult SheetSync::Run(const SheetSyncOptions& o)
{
    SheetSyncResult r;
    auto fail = [&](std::string e) {
        r.error = std::move(e);
        r.output.clear();
        return r;
    };
    auto text = wp::FileStore::Read(o.table);
    if (!text)
        return fail(fmt::format("{}: cannot be read", o.table.string()));
    // With exceptions turned off, malformed text yields a discarded value instead of a throw,
    // hence the test that follows.
    auto table = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (table.is_discarded() || !table.is_object())
        return fail(fmt::format("{}: not a JSON object", o.table.string()));
    // A missing member and one that is not a string both read as empty. A _gridId written as a
    // number is thus reported by CheckIds as empty.
    auto setting = [&](const char* key) {
        auto it = table.find(key);
        return it != table.end() && it->is_string() ? it->get<std::string>() : std::string();
    };

    fs::path tsvCache, jsonCache;
    // Paths from the options are used as given; only those from the table go through
    // ResolveCachePath. This comes before any download, so a bad path ends the run early.
    if (!o.noCache) {
        if (o.tsvCache)
            tsvCache = *o.tsvCache;
        else if (auto e = ResolveCachePath(o.table, setting("_tsvCachePath"), tsvCache); !e.empty())
            return fail(fmt::format("{}: {}", o.table.string(), e));
        if (o.jsonCache)
            jsonCache = *o.jsonCache;
        else if (auto e = ResolveCachePath(o.table, setting("_jsonCachePath"), jsonCache); !e.empty())
            return fail(fmt::format("{}: {}", o.table.string(), e));
    }

    std::string tsv;
    // A local export wins over a URL, and a URL wins over the ids in the table.
    if (o.tsv) {
        auto t = wp::FileStore::Read(*o.tsv);
        if (!t)
            return fail(fmt::format("{}: cannot be read", o.tsv->string()));
        tsv = std::move(*t);
    } else if (o.url) {
        auto fetched = wp::HttpClient::Fetch(*o.url);
        if (!fetched.Ok())
            return fail(fmt::format("download of {} failed: {}", *o.url, fetched.error));
        tsv = std::move(fetched.body);
    } else if (auto e = GoogleSheetHelper::Download(setting("_sheetId"), setting("_gridId"), tsv, o.service); !e.empty())
        return fail(fmt::format("{}: {}", o.table.string(), e));

    nlohmann::ordered_json records;
    if (auto e = GoogleSheetHelper::ConvertTSVTextToJsonListObject(tsv, records); !e.empty())
        return fail(e);
    // A row without any cell (a trailing line break, a blank row) would become a line with Index
    // 0 and no texts; it is left out of the table and reported.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].empty())
            r.notes += fmt::format("line {} has no cells; left out\n", i + 2);
        else
            rows.push_back(records[i]);
    }
    std::vector<ChatConfigItem> items;
    if (auto e = GoogleSheetHelper::ToItems(rows, items); !e.empty())
        return fail(e);
    std::set<int> seen;
    for (auto& item : items)
        if (!seen.insert(item.Index).second)
            return fail(fmt::format("two rows have Index {}", item.Index));

    // Assigning to an existing "_datas" keeps its place among the members; a new one goes to the
    // end.
    auto& datas = table["_datas"] = nlohmann::ordered_json::array();
    for (auto& item : items)
        datas.push_back(item);
    r.output = table.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict) + "\n";
    r.lines = items.size();
    // A dry run has passed all the conversion checks and carries the full output, but leaves
    // before the first write.
    if (o.dryRun)
        return r;

    if (!tsvCache.empty())
        if (auto written = wp::FileStore::WriteAtomically(tsvCache, tsv); !written)
            return fail(written.error());
    // The cache takes records, not rows, so blank lines stay in it as empty objects.
    if (!jsonCache.empty())
        if (auto written = wp::FileStore::WriteAtomically(jsonCache, GoogleSheetHelper::ConvertToJson(records)); !written)
            return fail(written.error());
    // The table goes last, so a cache that cannot be written leaves it unchanged.
    if (auto written = wp::FileStore::WriteAtomically(o.table, r.output); !written)
        return fail(written.error());
    return r;
}
