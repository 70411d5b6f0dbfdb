/*
 * Hands both effects to the shared audio and vibration managers; no state is kept here.
 */
#include "app/shell/ClickFeedback.h"

#include "app/shell/VibrationManager.h"
#include "framework/AudioManager.h"

void ClickFeedback::Play()
{
    Sound();
    VibrationManager::Get().Haptic(EHapticType::LightImpact);
}

void ClickFeedback::Sound() { AudioManager::Get().PlaySound(ESound::click); }
