/*
 * Switches the localisation to the language type in the user record, and returns false without
 * switching when the service or the record is missing.
 */
#include "app/services/LanguageStartup.h"

#include "app/data/DataManager.h"
#include "app/data/LanguageConfigSO.h"
#include "app/data/UserData.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Localization.h"

bool LanguageStartup::ApplyStoredLanguage()
{
    auto* localization = GetRuntime().GetServices().Find<wp::Localization>();
    auto& data = DataManager::Get();
    auto* user = data.GetData<UserData>();
    if (!localization || !user)
        return false;
    const LanguageEnum stored = user->UserSaveData().LanguageType;
    // The enum's own name serves when the table is absent or lacks this type; otherwise the first
    // matching entry decides.
    std::string name = LanguageEnumName(stored);
    if (auto* languages = data.GetConfig<LanguageConfigSO>())
        for (auto& item : languages->DataList)
            if (item.Type == stored) {
                name = item.Language;
                break;
            }
    return localization->SetCurrentLanguage(name);
}
