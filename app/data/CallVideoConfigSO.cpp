/*
 * Looks callers up by Index and rebuilds the app's list from the authoring groups. The pointer
 * GetData hands out points into DataList, so GetFullData or any other change of the list's size
 * can leave it dangling.
 */
#include "app/data/CallVideoConfigSO.h"

CallVideoConfigItem* CallVideoConfigSO::GetData(int index)
{
    for (auto& item : DataList)
        if (item.Index == index)
            return &item;
    return nullptr;
}

void CallVideoConfigSO::GetFullData()
{
    DataList.clear();
    for (auto* group : { &WoodknockerGameDataList, &RatDataList, &QuillonDataList })
        DataList.insert(DataList.end(), group->begin(), group->end());
    // Groups of 3, 2 and 2 callers end up as Index 0 to 6; only the copies in DataList are
    // renumbered.
    for (size_t i = 0; i < DataList.size(); ++i)
        DataList[i].Index = static_cast<int>(i);
}
