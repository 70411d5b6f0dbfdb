#pragma once
#include <filesystem>
#include <optional>
#include <string>

// One run of the sheet sync: fetch a tab-separated export, convert it, keep the optional caches
// and replace the rows ("_datas") of a chat lines table file, keeping its other members.
struct SheetSyncOptions {
    std::filesystem::path table;              // the ChatConfigSO table file to update
    std::optional<std::filesystem::path> tsv; // read this export instead of downloading
    std::optional<std::string> url;           // download the export from this URL instead
    std::string service { "https://docs.google.com" };
    std::optional<std::filesystem::path> tsvCache;  // override the table's _tsvCachePath
    std::optional<std::filesystem::path> jsonCache; // override the table's _jsonCachePath
    bool noCache { false };
    bool dryRun { false }; // print the new table instead of writing it
};

struct SheetSyncResult {
    std::string error {};   // empty on success; nothing was written otherwise
    std::string output {};  // the new table text (also when written)
    std::string notes {};   // lines for the author (skipped empty rows)
    size_t lines { 0 };     // line pairs written
};

class SheetSync {
public:
    static SheetSyncResult Run(const SheetSyncOptions& options);
    // A cache path taken from the table file: relative to the table's folder, never outside it.
    static std::string ResolveCachePath(const std::filesystem::path& table, const std::string& path,
        std::filesystem::path& resolved);
};
