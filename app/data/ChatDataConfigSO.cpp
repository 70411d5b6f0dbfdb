/*
 * Looks chat characters up by Index and rebuilds the app's list from the authoring groups.
 * Pointers from GetData point into DataList, so rebuilding it can leave them dangling.
 */
#include "app/data/ChatDataConfigSO.h"

ChatDataConfigItem* ChatDataConfigSO::GetData(int index)
{
    for (auto& item : DataList)
        if (item.Index == index)
            return &item;
    return nullptr;
}

void ChatDataConfigSO::GetFullData()
{
    DataList.clear();
    for (auto* group : { &WoodknockerDatList, &RatDataList, &QuillonDataList })
        DataList.insert(DataList.end(), group->begin(), group->end());
    // Copied entries share their ChatConfig table with the group entry; only Index becomes the
    // copy's own.
    for (size_t i = 0; i < DataList.size(); ++i)
        DataList[i].Index = static_cast<int>(i);
}
