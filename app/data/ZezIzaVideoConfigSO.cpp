/*
 * Finds feed entries by their stored Index rather than by position, and renumbers them by
 * position.
 */
#include "app/data/ZezIzaVideoConfigSO.h"

ZezIzaVideoConfigItem* ZezIzaVideoConfigSO::GetData(int index)
{
    for (auto& item : DataList)
        if (item.Index == index)
            return &item;
    return nullptr;
}

void ZezIzaVideoConfigSO::SetIndex()
{
    for (size_t i = 0; i < DataList.size(); ++i)
        DataList[i].Index = static_cast<int>(i);
}
