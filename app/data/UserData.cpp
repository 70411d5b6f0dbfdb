/*
 * Keeps one save payload in memory and passes it to and from DataManager under the name GetName()
 * gives. The payload is made on first access, and the setters change it through the same accessor
 * and then save the whole of it. Loading replaces the payload and repairs its chat history before
 * anything else reads it.
 */
#include "app/data/UserData.h"

#include "app/data/AudioClipConfig.h"
#include "app/data/ChatDataConfigSO.h"
#include "app/data/DataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <algorithm>
#include <set>

::UserSaveData& UserData::UserSaveData()
{
    // After a load that found nothing the pointer is null, so the first access builds the new-user
    // payload here.
    if (!_userSaveData)
        NewData();
    return *_userSaveData;
}

void UserData::NewData()
{
    // The leading :: is needed because the member function UserSaveData hides the class of that
    // name inside UserData.
    auto data = std::make_unique<::UserSaveData>();
    data->StartTime = GetRuntime().Now();
    data->StartTimeString = ::UserSaveData::DateTimeText(data->StartTime);
    // Without the clip table the new user simply starts with no unlocked players. The search below
    // keeps an id that occurs twice in the table from being stored twice.
    if (auto* clips = DataManager::Get().GetConfig<AudioClipConfig>()) {
        for (const auto& entry : clips->Contents()) {
            auto& unlocked = data->UnlockedMusicPlayers;
            if (entry.IsUnlocked && std::find(unlocked.begin(), unlocked.end(), entry.Id) == unlocked.end())
                unlocked.push_back(entry.Id);
        }
    }
    _userSaveData = std::move(data);
}

void UserData::SaveData()
{
    // Going through the accessor means that a save with no payload stores a new-user one.
    DataManager::Get().SaveData(GetName(), UserSaveData());
}

void UserData::LoadData()
{
    auto loaded = DataManager::Get().LoadData<::UserSaveData>(GetName());
    // A failed load also discards any payload held before, so references from UserSaveData() must
    // not be kept across this call.
    _userSaveData = loaded ? std::make_unique<::UserSaveData>(std::move(*loaded)) : nullptr;
    if (_userSaveData)
        MendChatHistory();
}

void UserData::MendChatHistory()
{
    // Without the character table no index can be judged, so that check is skipped rather than
    // dropping every chat. The mended history reaches storage only with the next SaveData().
    ChatDataConfigSO* characters = DataManager::Get().GetConfig<ChatDataConfigSO>();
    std::vector<ChatHistoryItem>& history = _userSaveData->ChatHistory;
    std::set<int> seen;
    std::vector<ChatHistoryItem> kept;
    for (auto& item : history) {
        const int index = item.CharacterIndex;
        if (characters && !characters->GetData(index)) {
            wp::Log::Warning("Stored chat with character {} dropped: there is no such character", index);
            continue;
        }
        // The first history of a character wins, in stored order.
        if (!seen.insert(index).second) {
            wp::Log::Warning("Stored chat with character {} dropped: the character has an earlier one", index);
            continue;
        }
        const size_t limit = ChatHistoryItem::MAX_MESSAGE;
        if (item.LatestChatContent.size() > limit) {
            wp::Log::Warning("Stored chat with character {} has {} messages: the last {} kept", index,
                item.LatestChatContent.size(), limit);
            // The oldest messages are at the front. With a limit of 10, say, 13 messages give
            // extra = 3 and the first three go. IsUser loses the same number of leading entries so
            // the two lists stay aligned; the min keeps the erase within a shorter IsUser.
            const auto extra = static_cast<std::ptrdiff_t>(item.LatestChatContent.size() - limit);
            item.LatestChatContent.erase(item.LatestChatContent.begin(), item.LatestChatContent.begin() + extra);
            item.IsUser.erase(item.IsUser.begin(), item.IsUser.begin() + std::min<std::ptrdiff_t>(extra, std::ssize(item.IsUser)));
        }
        kept.push_back(std::move(item));
    }
    history = std::move(kept);
}

void UserData::SetMusic(bool isOn)
{
    UserSaveData().IsMusicOn = isOn;
    SaveData();
}

void UserData::SetSound(bool isOn)
{
    UserSaveData().IsSoundOn = isOn;
    SaveData();
}

void UserData::SetVibration(bool isOn)
{
    UserSaveData().IsVibrationOn = isOn;
    SaveData();
}

void UserData::SetNoAd(bool IsNoAd)
{
    UserSaveData().IsNoAd = IsNoAd;
    SaveData();
}

void UserData::SetDoneChatTutorial()
{
    UserSaveData().IsDoneTutorialChat = true;
    SaveData();
}

bool UserData::IsUnlockedMusicPlayer(int id)
{
    auto& unlocked = UserSaveData().UnlockedMusicPlayers;
    return std::find(unlocked.begin(), unlocked.end(), id) != unlocked.end();
}

void UserData::UnlockMusicPlayer(int id)
{
    // Returning early avoids both a duplicate id and a needless save.
    if (IsUnlockedMusicPlayer(id))
        return;
    UserSaveData().UnlockedMusicPlayers.push_back(id);
    SaveData();
}

bool UserData::IsCallCharacterUnlocked(int index)
{
    auto& unlocked = UserSaveData().UnlockedCallCharacter;
    return std::find(unlocked.begin(), unlocked.end(), index) != unlocked.end();
}

void UserData::UnlockCallCharacter(int index)
{
    if (IsCallCharacterUnlocked(index))
        return;
    UserSaveData().UnlockedCallCharacter.push_back(index);
    SaveData();
}
