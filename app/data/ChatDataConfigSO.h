#pragma once
#include "app/data/ChatDataConfigItem.h"
#include "app/data/GameConfig.h"

#include <vector>

// The chat characters. DataList is what the app reads; the four groups are how the table is
// authored (GetFullData builds DataList from the first three).
class ChatDataConfigSO : public GameConfig {
public:
    std::vector<ChatDataConfigItem> DataList {};
    std::vector<ChatDataConfigItem> WoodknockerDatList {};
    std::vector<ChatDataConfigItem> RatDataList {};
    std::vector<ChatDataConfigItem> QuillonDataList {};
    // Kept with the table but not offered to the app.
    std::vector<ChatDataConfigItem> ZembleDataList {};

    // The first character with that Index, or nothing.
    ChatDataConfigItem* GetData(int index);
    std::vector<ChatDataConfigItem>& GetAllData() { return DataList; }
    // Authoring: DataList = groups 1, 2 and 3 in order, each Index renumbered to its position.
    void GetFullData();
};
