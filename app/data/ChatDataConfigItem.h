#pragma once
#include "app/data/ChatConfigSO.h"

#include <memory>
#include <string>

// One chat character of the chat table.
class ChatDataConfigItem {
public:
    int Index { 0 };
    // Index of the caller the conversation can start a call with; -1 for none.
    int CallIndex { -1 };
    std::string CharacterName {};
    // Picture, by file name in the content's pictures folder.
    std::string Avatar {};
    std::shared_ptr<ChatConfigSO> ChatConfig {};
};
