/*
 * Reads and writes one preference as an int, a float or a string, keeping no copy of its own. Each
 * setter stores the value and then saves the preferences.
 */
#include "app/soundboard/GameSaver.h"

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Runtime.h"

namespace {

void Save(wp::Preferences& prefs, const std::string& key)
{
    // A failed save is only logged; the setter's caller is not told.
    if (!prefs.Save())
        wp::Log::Error("GameSaver: the value of {} could not be saved", key);
}

} // namespace

int GameSaver::IntValue() const { return GetRuntime().Prefs().GetInt(Key, 0); }

void GameSaver::SetIntValue(int value)
{
    auto& prefs = GetRuntime().Prefs();
    prefs.SetInt(Key, value);
    Save(prefs, Key);
}

float GameSaver::FloatValue() const { return GetRuntime().Prefs().GetFloat(Key, 0); }

void GameSaver::SetFloatValue(float value)
{
    auto& prefs = GetRuntime().Prefs();
    prefs.SetFloat(Key, value);
    Save(prefs, Key);
}

std::string GameSaver::StringValue() const { return GetRuntime().Prefs().GetString(Key, ""); }

void GameSaver::SetStringValue(const std::string& value)
{
    auto& prefs = GetRuntime().Prefs();
    prefs.SetString(Key, value);
    Save(prefs, Key);
}

// Tells a stored 0 or empty string from an absent key, for which the getters return the same
// values.
bool GameSaver::HasValue() const { return GetRuntime().Prefs().HasKey(Key); }
