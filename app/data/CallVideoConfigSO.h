#pragma once
#include "app/data/CallVideoConfigItem.h"
#include "app/data/GameConfig.h"

#include <vector>

// The callers. DataList is what the app reads; the four groups are how the table is authored
// (GetFullData builds DataList from the first three).
class CallVideoConfigSO : public GameConfig {
public:
    std::vector<CallVideoConfigItem> DataList {};
    std::vector<CallVideoConfigItem> WoodknockerGameDataList {};
    std::vector<CallVideoConfigItem> RatDataList {};
    std::vector<CallVideoConfigItem> QuillonDataList {};
    // Kept with the table but not offered to the app.
    std::vector<CallVideoConfigItem> ZembleDataList {};

    // The first caller with that Index, or nothing.
    CallVideoConfigItem* GetData(int index);
    std::vector<CallVideoConfigItem>& GetAllData() { return DataList; }
    // Authoring: DataList = groups 1, 2 and 3 in order, each Index renumbered to its position.
    void GetFullData();
};
