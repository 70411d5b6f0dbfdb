#pragma once
#include "app/data/LanguageEnum.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// One exchange of a chat character: the user's line and the character's answer, in both languages.
class ChatConfigItem {
public:
    int Index { 0 };
    std::string EN_S {};
    std::string EN_R {};
    std::string VN_S {};
    std::string VN_R {};

    // Vietnamese gives the VN lines, every other language the EN lines; isSend picks the user's.
    const std::string& GetLocalize(LanguageEnum type, bool isSend) const;

    // A record of the spreadsheet sync, where every value is text ("Index": "12"). Nothing, with
    // the reason in error, when a value does not fit its field.
    static std::optional<ChatConfigItem> FromSheet(const nlohmann::ordered_json& record, std::string& error);

    bool operator==(const ChatConfigItem&) const = default;
};

void to_json(nlohmann::ordered_json& j, const ChatConfigItem& item);
