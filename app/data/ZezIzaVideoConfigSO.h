#pragma once
#include "app/data/GameConfig.h"
#include "app/data/ZezIzaVideoConfigItem.h"

#include <vector>

// The short-video feed.
class ZezIzaVideoConfigSO : public GameConfig {
public:
    std::vector<ZezIzaVideoConfigItem> DataList {};

    ZezIzaVideoConfigItem* GetData(int index);
    std::vector<ZezIzaVideoConfigItem>& GetAllData() { return DataList; }
    // Authoring: each Index becomes its position.
    void SetIndex();
};
