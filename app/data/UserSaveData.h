#pragma once
#include "app/data/ChatHistoryItem.h"
#include "app/data/LanguageEnum.h"
#include "engine/core/DateTime.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The stored payload of UserData. Stored in field order as compact JSON; StartTime lives in
// memory only.
class UserSaveData {
public:
    bool IsNoAd { false };
    wp::DateTime StartTime {};
    std::string StartTimeString {};
    bool IsVibrationOn { true };
    bool IsMusicOn { true };
    bool IsSoundOn { true };
    bool IsDoneVideoCall { false };
    bool IsZezIzaOpened { false };
    bool IsDoneTutorialChat { false };
    std::vector<ChatHistoryItem> ChatHistory {};
    std::vector<int> UnlockedVideo {};
    std::vector<int> UnlockedCallCharacter {};
    std::vector<int> UnlockedMusicPlayers {};
    LanguageEnum LanguageType { LanguageEnum::English };

    // The default date-time text form: "MM/dd/yyyy HH:mm:ss".
    static std::string DateTimeText(const wp::DateTime& time);
};

void to_json(nlohmann::ordered_json& j, const UserSaveData& data);
// Fields that are missing or of another type keep their initial values.
void from_json(const nlohmann::json& j, UserSaveData& data);
