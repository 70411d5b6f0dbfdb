#include "app/shell/ClickFeedback.h"

#include "app/services/VibrationManager.h"
#include "framework/AudioManager.h"

void ClickFeedback::Play()
{
    Sound();
    VibrationManager::Instance()->Haptic(EHapticType::LightImpact);
}

void ClickFeedback::Sound() { AudioManager::Instance()->PlaySound(ESound::click, 1); }
