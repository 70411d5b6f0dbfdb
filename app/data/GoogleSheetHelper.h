#pragma once
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// Authoring-time pull of a spreadsheet tab into table records: download the tab as tab-separated
// text, optionally keep the text and its JSON form in cache files, and read the rows into records.
// The running app never calls it; the sheet-sync tool does.
//
// Every operation returns an error text, empty on success. On an error nothing is written and the
// callback is not called.
class GoogleSheetHelper {
public:
    static constexpr std::string_view ServiceAddress = "https://docs.google.com";

    // "<service>/spreadsheets/d/<sheet>/export?gid=<grid>&format=tsv".
    static std::string ExportUrl(const std::string& sheetId, const std::string& gridId,
        std::string_view service = ServiceAddress);
    // "<service>/spreadsheets/d/<sheet>/edit#gid=<grid>".
    static std::string EditUrl(const std::string& sheetId, const std::string& gridId,
        std::string_view service = ServiceAddress);
    // Ids go into a URL, so only letters, digits, "-" and "_" are accepted.
    static std::string CheckIds(const std::string& sheetId, const std::string& gridId);

    // Tab-separated text to a JSON array of records. The first line holds the column names; each
    // further line (empty ones included, at "\r\n", "\r" or "\n") is one record holding the
    // non-empty cells as text values, keyed by column name, in column order. Two columns with one
    // name, or a cell that is not UTF-8, fail the conversion.
    static std::string ConvertTSVTextToJsonListObject(std::string_view tsv, nlohmann::ordered_json& records);
    // The records as JSON text: every cell reads back exactly, backslashes and control characters
    // included.
    static std::string ConvertToJson(const nlohmann::ordered_json& records);

    // Blocking download of the tab's text.
    static std::string Download(const std::string& sheetId, const std::string& gridId, std::string& tsv,
        std::string_view service = ServiceAddress);
    // Converts downloaded text, then writes the caches that are given (empty path: none).
    static std::string Convert(std::string_view tsv, const std::filesystem::path& tsvCachePath,
        const std::filesystem::path& jsonCachePath, nlohmann::ordered_json& records);

    // Records to items of T (T::FromSheet reads one record).
    template <typename T>
    static std::string ToItems(const nlohmann::ordered_json& records, std::vector<T>& items)
    {
        items.clear();
        items.reserve(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            std::string error;
            auto item = T::FromSheet(records[i], error);
            if (!item)
                return RowError(i, error);
            items.push_back(std::move(*item));
        }
        return {};
    }

    // Download, caches, conversion; the items go to callback.
    template <typename T>
    static std::string GetConfig(const std::string& sheetId, const std::string& gridId,
        const std::function<void(std::vector<T>)>& callback, const std::filesystem::path& tsvCachePath = {},
        const std::filesystem::path& jsonCachePath = {}, std::string_view service = ServiceAddress)
    {
        std::string tsv;
        if (auto error = Download(sheetId, gridId, tsv, service); !error.empty())
            return error;
        nlohmann::ordered_json records;
        if (auto error = Convert(tsv, tsvCachePath, jsonCachePath, records); !error.empty())
            return error;
        std::vector<T> items;
        if (auto error = ToItems(records, items); !error.empty())
            return error;
        if (callback)
            callback(std::move(items));
        return {};
    }

private:
    // Record i comes from line i + 2 of the sheet (the names are on line 1).
    static std::string RowError(size_t record, const std::string& error);
};
