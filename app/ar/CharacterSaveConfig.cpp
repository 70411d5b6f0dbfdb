/*
 * Loads and stores the chosen character as an int, checking the range in both directions.
 */
#include "app/ar/CharacterSaveConfig.h"

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"

CharacterType CharacterSaveConfig::GetCharacterType() const
{
    // A missing key reads as 0, which is Woodknocker, so a first start logs no error.
    int stored = _prefs.GetInt(_key, 0);
    if (IsCharacterType(stored))
        return static_cast<CharacterType>(stored);
    wp::Log::Error("Stored AR character {} does not exist; Woodknocker is shown instead", stored);
    // Rewriting the key lets the next read pass the check: a stored 7 is logged once and becomes
    // 0.
    _prefs.SetInt(_key, static_cast<int>(CharacterType::Woodknocker));
    _prefs.Save();
    return CharacterType::Woodknocker;
}

void CharacterSaveConfig::SetCharacterType(CharacterType type)
{
    if (!IsCharacterType(static_cast<int>(type))) {
        wp::Log::Error("AR character {} does not exist and is not stored", static_cast<int>(type));
        return;
    }
    _prefs.SetInt(_key, static_cast<int>(type));
    // A choice is kept at once, not only when the app closes cleanly.
    _prefs.Save();
}
