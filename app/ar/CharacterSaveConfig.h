#pragma once
#include "app/ar/CharacterType.h"

#include <string>

namespace wp {
class Preferences;
}

// The remembered AR character: an int under a preference key set with the scene. Only the three
// characters are ever stored, and reading a value that names none of them gives Woodknocker,
// logs the bad value and rewrites the key, so a damaged or outdated preference cannot leave the
// AR mode without a character.
class CharacterSaveConfig {
public:
    std::string _key { "ARCharacterType" };

    explicit CharacterSaveConfig(wp::Preferences& prefs) : _prefs(prefs) { }

    // The stored choice; Woodknocker when absent.
    CharacterType GetCharacterType() const;
    void SetCharacterType(CharacterType type);

private:
    wp::Preferences& _prefs;
};
