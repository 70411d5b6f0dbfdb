#pragma once
#include "app/data/GameConfig.h"
#include "app/data/LanguageConfigItem.h"

#include <vector>

// The languages offered by the language popup.
class LanguageConfigSO : public GameConfig {
public:
    std::vector<LanguageConfigItem> DataList {};

    LanguageConfigItem* GetData(int index);
    std::vector<LanguageConfigItem>& GetAllData() { return DataList; }
};
