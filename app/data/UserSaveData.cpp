/*
 * Converts the user's payload to and from JSON. Writing emits a fixed set of members. Reading
 * takes over a member when it is present with the expected type and otherwise leaves the value d
 * already holds, so a payload that lacks some members can still be read.
 */
#include "app/data/UserSaveData.h"

#include <fmt/format.h>

std::string UserSaveData::DateTimeText(const wp::DateTime& t)
{
    // Month first and zero-padded: month 7, day 3 starts the text with "07/03/".
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", t.month, t.day, t.year, t.hour, t.minute, t.second);
}

namespace {

void ReadBool(const nlohmann::json& j, const char* key, bool& out)
{
    if (auto it = j.find(key); it != j.end() && it->is_boolean())
        out = it->get<bool>();
}

void ReadInts(const nlohmann::json& j, const char* key, std::vector<int>& out)
{
    auto it = j.find(key);
    if (it == j.end() || !it->is_array())
        return;
    // Cleared once an array is found, so stored values replace the defaults instead of adding to
    // them. Elements that are not integers are skipped: [1, "x", 3] gives 1 and 3.
    out.clear();
    for (auto& e : *it)
        if (e.is_number_integer())
            out.push_back(e.get<int>());
}

} // namespace

void to_json(nlohmann::ordered_json& j, const UserSaveData& d)
{
    // ordered_json keeps insertion order, so the order of these assignments is the order in the
    // saved text. The start time is written as its text form.
    j = nlohmann::ordered_json::object();
    j["IsNoAd"] = d.IsNoAd;
    j["StartTimeString"] = d.StartTimeString;
    j["IsVibrationOn"] = d.IsVibrationOn;
    j["IsMusicOn"] = d.IsMusicOn;
    j["IsSoundOn"] = d.IsSoundOn;
    j["IsDoneVideoCall"] = d.IsDoneVideoCall;
    j["IsZezIzaOpened"] = d.IsZezIzaOpened;
    j["IsDoneTutorialChat"] = d.IsDoneTutorialChat;
    auto& history = j["ChatHistory"] = nlohmann::ordered_json::array();
    for (auto& item : d.ChatHistory)
        history.push_back(item);
    j["UnlockedVideo"] = d.UnlockedVideo;
    j["UnlockedCallCharacter"] = d.UnlockedCallCharacter;
    j["UnlockedMusicPlayers"] = d.UnlockedMusicPlayers;
    j["LanguageType"] = static_cast<int>(d.LanguageType);
}

void from_json(const nlohmann::json& j, UserSaveData& d)
{
    // Anything but an object leaves d untouched.
    if (!j.is_object())
        return;
    ReadBool(j, "IsNoAd", d.IsNoAd);
    if (auto it = j.find("StartTimeString"); it != j.end() && it->is_string())
        d.StartTimeString = it->get<std::string>();
    ReadBool(j, "IsVibrationOn", d.IsVibrationOn);
    ReadBool(j, "IsMusicOn", d.IsMusicOn);
    ReadBool(j, "IsSoundOn", d.IsSoundOn);
    ReadBool(j, "IsDoneVideoCall", d.IsDoneVideoCall);
    ReadBool(j, "IsZezIzaOpened", d.IsZezIzaOpened);
    ReadBool(j, "IsDoneTutorialChat", d.IsDoneTutorialChat);
    if (auto it = j.find("ChatHistory"); it != j.end() && it->is_array()) {
        d.ChatHistory.clear();
        for (auto& e : *it) {
            // One item is appended per array element, in stored order.
            ChatHistoryItem item;
            from_json(e, item);
            d.ChatHistory.push_back(std::move(item));
        }
    }
    ReadInts(j, "UnlockedVideo", d.UnlockedVideo);
    ReadInts(j, "UnlockedCallCharacter", d.UnlockedCallCharacter);
    ReadInts(j, "UnlockedMusicPlayers", d.UnlockedMusicPlayers);
    // Just 1 selects Vietnamese; another integer, such as 0 or 7, becomes English, so no value
    // outside the enum gets in.
    if (auto it = j.find("LanguageType"); it != j.end() && it->is_number_integer())
        d.LanguageType = it->get<int>() == 1 ? LanguageEnum::Vietnamese : LanguageEnum::English;
}
