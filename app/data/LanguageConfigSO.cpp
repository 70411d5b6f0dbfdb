/*
 * Finds a language by its Index value, not its list position.
 */
#include "app/data/LanguageConfigSO.h"

LanguageConfigItem* LanguageConfigSO::GetData(int index)
{
    for (auto& item : DataList)
        if (item.Index == index)
            return &item;
    return nullptr;
}
