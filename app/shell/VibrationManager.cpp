/*
 * Keeps one on/off switch, in the preferences or the user record as IsPreferencesSave selects, and
 * consults it before playing a haptic.
 */
#include "app/shell/VibrationManager.h"

#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "engine/platform/Haptics.h"

namespace {

UserData* StoredUserData()
{
    return DataManager::Get().GetData<UserData>();
}

} // namespace

bool VibrationManager::IsVibrationOn() const
{
    if (IsPreferencesSave)
        return GetRuntime().Prefs().GetInt(SaveKey(), 1) == 1;
    if (auto* user = StoredUserData())
        return user->HasVibration();
    // No user record to ask (a scene without data): a new user's switch is on.
    return true;
}

void VibrationManager::SetIsVibrationOn(bool on)
{
    if (IsPreferencesSave) {
        GetRuntime().Prefs().SetInt(SaveKey(), on ? 1 : 0);
        GetRuntime().Prefs().Save();
        return;
    }
    // Without a user record nothing is stored, and IsVibrationOn goes on answering true.
    if (auto* user = StoredUserData())
        user->SetVibration(on);
    else
        wp::Log::Error("No user data to store the vibration switch in.");
}

void VibrationManager::Haptic(EHapticType type)
{
    if (!IsVibrationOn())
        return;
    // A runtime with no haptics service registered simply stays silent.
    if (auto* haptics = GetRuntime().GetServices().Find<wp::Haptics>())
        haptics->Play(EHapticTypeName(type), wp::Haptics::DefaultMilliseconds);
}
