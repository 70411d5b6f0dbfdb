#pragma once
#include "app/data/AudioClipConfig.h"
#include "app/data/CallVideoConfigSO.h"
#include "app/data/ChatDataConfigSO.h"
#include "app/data/LanguageConfigSO.h"
#include "app/data/NotificationConfig.h"
#include "app/data/ZezIzaVideoConfigSO.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The configuration records read from a content folder.
struct LoadedContent {
    std::shared_ptr<CallVideoConfigSO> Calls {};
    std::shared_ptr<ChatDataConfigSO> ChatCharacters {};
    // Each chat lines table once, by its file name; the characters share these.
    std::map<std::string, std::shared_ptr<ChatConfigSO>> ChatLines {};
    std::shared_ptr<ZezIzaVideoConfigSO> Feed {};
    std::shared_ptr<LanguageConfigSO> Languages {};
    std::shared_ptr<AudioClipConfig> SoundBoard {};
    // Optional: without the table no reminders are planned.
    std::shared_ptr<NotificationConfig> Notifications {};

    // The records DataManager offers through GetConfig (the chat lines tables are reached
    // through their characters).
    std::vector<std::shared_ptr<GameConfig>> Configs() const;
};
