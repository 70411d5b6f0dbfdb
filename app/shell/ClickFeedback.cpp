#include "app/shell/ClickFeedback.h"

#include "app/shell/VibrationManager.h"
#include "framework/AudioManager.h"

void ClickFeedback::Play()
{
    Sound();
    VibrationManager::EnsureInstance()->Haptic(EHapticType::LightImpact);
}

void ClickFeedback::Sound() { AudioManager::EnsureInstance()->PlaySound(ESound::click); }
