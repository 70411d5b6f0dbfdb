#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// One conversation's history, kept in the user data: the latest messages (oldest first), who sent
// each, whether the user has seen the latest, and when it came.
class ChatHistoryItem {
public:
    static constexpr int MAX_MESSAGE = 20;

    int CharacterIndex { 0 };
    std::vector<std::string> LatestChatContent {};
    std::vector<bool> IsUser {};
    bool LastSeen { true };
    // Local date-time of the latest message in ticks (100 ns since 0001-01-01), as decimal text.
    std::string LastMessageTimeAsLong;

    // A new history stamped with the current local time.
    ChatHistoryItem();

    // Appends the message, stamps the history and drops the oldest messages beyond MAX_MESSAGE.
    void AddNewMessage(const std::string& message, bool seen, bool isUser);

    bool operator==(const ChatHistoryItem&) const = default;
};

void to_json(nlohmann::ordered_json& j, const ChatHistoryItem& item);
// Fields that are missing or of another type keep their initial values.
void from_json(const nlohmann::json& j, ChatHistoryItem& item);
