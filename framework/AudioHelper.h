#pragma once
#include "framework/AudioManager.h"

#include <vector>

// Shortcuts on top of the audio manager that also honour the user's stored sound and music
// switches (AudioManager::SetStoredSwitches): with a switch off nothing is played and nullptr is
// returned. The mute switches still apply on top.
class AudioHelper {
public:
    static AudioManager::SoundChannel* PlaySound(ESound soundKey, SoundOptions options = {});
    // At volume 1.
    static AudioManager::MusicChannel* PlayMusic(EMusic musicKey);
    // At volume 1, unless a channel already plays that id.
    static AudioManager::SoundChannel* PlaySoundIfNotPlaying(ESound soundKey);
    // One id picked uniformly from the list, at volume 1; nothing for an empty list.
    static AudioManager::SoundChannel* PlayRandomSound(const std::vector<ESound>& soundKeys);
    static void StopSound(ESound soundKey);
    static void StopMusic(EMusic musicKey);
};
