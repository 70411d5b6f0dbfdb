#pragma once
#include "app/data/GameData.h"
#include "app/data/UserSaveData.h"

#include <memory>
#include <string>

// The user's persisted record (key "UserData"): switches, language, unlocks, first-time flags and
// chat history. Loading mends a chat history the screens cannot show. Its setters save at once; code that changes the payload directly calls SaveData().
class UserData : public GameData {
public:
    // The payload; a new-user payload is made if none has been loaded or built yet.
    ::UserSaveData& UserSaveData();

    void NewData() override;
    void SaveData() override;
    void LoadData() override;
    std::string GetName() const override { return "UserData"; }

    bool HasMusic() { return UserSaveData().IsMusicOn; }
    void SetMusic(bool isOn);
    bool HasSound() { return UserSaveData().IsSoundOn; }
    void SetSound(bool isOn);
    bool HasVibration() { return UserSaveData().IsVibrationOn; }
    void SetVibration(bool isOn);
    bool HasNoAd() { return UserSaveData().IsNoAd; }
    void SetNoAd(bool IsNoAd);
    void SetDoneChatTutorial();
    bool IsUnlockedMusicPlayer(int id);
    // Appends and saves, unless already unlocked.
    void UnlockMusicPlayer(int id);
    // Callers bought with a rewarded ad (by their index in the call table).
    bool IsCallCharacterUnlocked(int index);
    // Appends and saves at once, unless already unlocked.
    void UnlockCallCharacter(int index);

private:
    // A stored history the chat screens could not show as it is (a character the table lacks,
    // two histories of one character, more messages than are kept) is mended, with a log line.
    void MendChatHistory();

    std::unique_ptr<::UserSaveData> _userSaveData {};
};
