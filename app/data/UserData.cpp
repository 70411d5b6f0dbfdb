#include "app/data/UserData.h"

#include "app/data/AudioClipConfig.h"
#include "app/data/DataManager.h"
#include "engine/core/Runtime.h"

#include <algorithm>

::UserSaveData& UserData::UserSaveData()
{
    if (!_userSaveData)
        NewData();
    return *_userSaveData;
}

void UserData::NewData()
{
    auto data = std::make_unique<::UserSaveData>();
    data->StartTime = GetRuntime().Now();
    data->StartTimeString = ::UserSaveData::DateTimeText(data->StartTime);
    if (auto* clips = DataManager::EnsureInstance()->GetConfig<AudioClipConfig>()) {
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
    DataManager::EnsureInstance()->SaveData(GetName(), UserSaveData());
}

void UserData::LoadData()
{
    auto loaded = DataManager::EnsureInstance()->LoadData<::UserSaveData>(GetName());
    _userSaveData = loaded ? std::make_unique<::UserSaveData>(std::move(*loaded)) : nullptr;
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
