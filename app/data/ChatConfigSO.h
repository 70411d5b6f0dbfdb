#pragma once
#include "app/data/ChatConfigItem.h"
#include "app/data/GoogleSheetConfigSO.h"

#include <vector>

// One chat character's lines.
class ChatConfigSO : public GoogleSheetConfigSO<ChatConfigItem> {
public:
    // The first line pair with that Index, or nothing.
    ChatConfigItem* GetChatData(int index);
    // A line pair chosen with equal chance among all but the last (with one line, that line);
    // nothing when there are none.
    ChatConfigItem* GetRandomChatData();
    std::vector<ChatConfigItem>& GetAllChatData() { return _datas; }
};
