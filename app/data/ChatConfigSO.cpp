/*
 * Finds a character's line pairs by Index or at random. The pointers returned point into _datas
 * and do not survive a change of its size.
 */
#include "app/data/ChatConfigSO.h"

#include "engine/core/Runtime.h"

ChatConfigItem* ChatConfigSO::GetChatData(int index)
{
    for (auto& item : _datas)
        if (item.Index == index)
            return &item;
    return nullptr;
}

ChatConfigItem* ChatConfigSO::GetRandomChatData()
{
    if (_datas.empty())
        return nullptr;
    // With one entry the range below would be 0 to 0, so that entry is returned without a draw.
    if (_datas.size() == 1)
        return &_datas.front();
    // Range leaves out its upper bound: with 5 entries it is called with 0 and 4 and gives 0 to 3.
    int pick = wp::Runtime::Current().Rng().Range(0, static_cast<int>(_datas.size()) - 1);
    return &_datas[static_cast<size_t>(pick)];
}
