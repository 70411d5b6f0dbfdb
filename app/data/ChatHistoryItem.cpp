/*
 * Keeps one conversation's recent messages and converts them to and from the saved JSON.
 * LatestChatContent and IsUser are parallel lists, one sender mark per message, so code that adds
 * or removes in one must do the same in the other. AddNewMessage holds them to the size limit, and
 * from_json evens out their lengths after reading.
 */
#include "app/data/ChatHistoryItem.h"

#include "engine/core/Runtime.h"

namespace {

// With no current runtime the ticks are those of a default DateTime, so a history can still be
// constructed then.
std::string NowTicks()
{
    wp::DateTime now = wp::Runtime::HasCurrent() ? wp::Runtime::Current().Now() : wp::DateTime {};
    return std::to_string(now.Ticks());
}

} // namespace

ChatHistoryItem::ChatHistoryItem()
    : LastMessageTimeAsLong(NowTicks())
{
}

void ChatHistoryItem::AddNewMessage(const std::string& message, bool seen, bool isUser)
{
    LatestChatContent.push_back(message);
    IsUser.push_back(isUser);
    LastSeen = seen;
    LastMessageTimeAsLong = NowTicks();
    // With 20 messages stored, the new one makes 21 and one pass drops the oldest. It is a loop
    // because a loaded record may hold more: 25 stored plus one new takes six passes.
    while (LatestChatContent.size() > static_cast<size_t>(MAX_MESSAGE)) {
        LatestChatContent.erase(LatestChatContent.begin());
        // The fields are public, so the marks may be fewer than the messages; erasing from an
        // empty vector would be undefined.
        if (!IsUser.empty())
            IsUser.erase(IsUser.begin());
    }
}

void to_json(nlohmann::ordered_json& j, const ChatHistoryItem& item)
{
    j = nlohmann::ordered_json::object();
    j["CharacterIndex"] = item.CharacterIndex;
    j["LatestChatContent"] = item.LatestChatContent;
    // Assigning an array first makes a history without messages save as [] and not as null.
    auto& isUser = j["IsUser"] = nlohmann::ordered_json::array();
    for (bool b : item.IsUser)
        isUser.push_back(b);
    j["LastSeen"] = item.LastSeen;
    j["LastMessageTimeAsLong"] = item.LastMessageTimeAsLong;
}

// Overwrites only the fields it can read, so what is left keeps the value the item came with; for
// a newly constructed item, that includes the time stamp of its construction.
void from_json(const nlohmann::json& j, ChatHistoryItem& item)
{
    if (!j.is_object())
        return;
    if (auto it = j.find("CharacterIndex"); it != j.end() && it->is_number_integer())
        item.CharacterIndex = it->get<int>();
    if (auto it = j.find("LatestChatContent"); it != j.end() && it->is_array()) {
        item.LatestChatContent.clear();
        // An element that is not text becomes an empty message instead of being skipped, so later
        // messages stay aligned with their sender marks.
        for (auto& e : *it)
            item.LatestChatContent.push_back(e.is_string() ? e.get<std::string>() : std::string());
    }
    if (auto it = j.find("IsUser"); it != j.end() && it->is_array()) {
        item.IsUser.clear();
        // A mark that is not a boolean counts as false, which keeps its place in the list.
        for (auto& e : *it)
            item.IsUser.push_back(e.is_boolean() && e.get<bool>());
    }
    if (auto it = j.find("LastSeen"); it != j.end() && it->is_boolean())
        item.LastSeen = it->get<bool>();
    // The time is accepted as text, the form to_json writes, or as a whole number, which is turned
    // into decimal text.
    if (auto it = j.find("LastMessageTimeAsLong"); it != j.end()) {
        if (it->is_string())
            item.LastMessageTimeAsLong = it->get<std::string>();
        else if (it->is_number_integer())
            item.LastMessageTimeAsLong = std::to_string(it->get<int64_t>());
    }
    // Readers walk both lists in step; a hand-edited or truncated record must not break that.
    item.IsUser.resize(item.LatestChatContent.size(), false);
}
