#pragma once
#include "app/shell/EHapticType.h"
#include "engine/ui/UiEvent.h"
#include "framework/MonoSingleton.h"

// Every haptic of the app goes through here, and only reaches the phone while the user's
// vibration switch is on. The switch lives in the user data (IsVibrationOn of the user record),
// or, with IsPreferencesSave, in the preference int "VibrationManager" (absent = on; on when 1).
class VibrationManager : public MonoSingleton<VibrationManager> {
public:
    // Setting of the scene object.
    bool IsPreferencesSave { false };

    // Offered to whoever wants to hear of switch changes; nothing raises it, and writing
    // IsVibrationOn does not either.
    wp::UiEvent<bool> OnStatusChanged;

    static const char* SaveKey() { return "VibrationManager"; }

    bool IsVibrationOn() const;
    // Stores the switch (the user record is saved at once).
    void SetIsVibrationOn(bool on);

    // A 100 ms vibration at the device's default strength, whatever the kind, when the switch is
    // on; nothing otherwise.
    void Haptic(EHapticType type);
};
