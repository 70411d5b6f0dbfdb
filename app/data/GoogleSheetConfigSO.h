#pragma once
#include "app/data/GameConfig.h"
#include "app/data/GoogleSheetHelper.h"

#include <functional>
#include <string>
#include <vector>

class ContentLoader;

// A table of T whose rows are maintained in an online spreadsheet tab and pulled in at authoring
// time. The settings name the spreadsheet, its tab and the optional cache files.
template <typename T>
class GoogleSheetConfigSO : public GameConfig {
public:
    const std::string& SheetId() const { return _sheetId; }
    const std::string& GridId() const { return _gridId; }
    const std::string& TsvCachePath() const { return _tsvCachePath; }
    const std::string& JsonCachePath() const { return _jsonCachePath; }

    // The tab's address for editing in a browser; opener opens it (the tool prints or launches it).
    void OpenSheet(const std::function<void(const std::string&)>& opener) const
    {
        opener(GoogleSheetHelper::EditUrl(_sheetId, _gridId));
    }

    // Fetches with both cache files; an error text on failure (the rows are then unchanged).
    std::string Sync()
    {
        return GoogleSheetHelper::GetConfig<T>(_sheetId, _gridId, [this](std::vector<T> list) { OnSynced(std::move(list)); },
            _tsvCachePath, _jsonCachePath);
    }

    // Fetches without cache files, then calls callback when given.
    std::string SyncRuntime(const std::function<void()>& callback = {})
    {
        auto error = GoogleSheetHelper::GetConfig<T>(_sheetId, _gridId, [this](std::vector<T> list) { OnSynced(std::move(list)); });
        if (error.empty() && callback)
            callback();
        return error;
    }

    void OnSynced(std::vector<T> list) { _datas = std::move(list); }

protected:
    friend class ContentLoader;

    std::string _sheetId {};
    std::string _gridId {};
    std::string _tsvCachePath {};
    std::string _jsonCachePath {};
    std::vector<T> _datas {};
};
