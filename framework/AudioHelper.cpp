/*
 * Checks the stored sound or music switch before passing a play request to the audio manager,
 * while the stop calls go straight through whatever the switch says. The random and if-not-playing
 * variants end in PlaySound, so the same switch governs them.
 */
#include "framework/AudioHelper.h"

#include "engine/core/Runtime.h"

namespace {

// A switch that nobody has stored counts as on; calling the empty function would throw.
bool SwitchOn(const std::function<bool()>& stored) { return !stored || stored(); }

} // namespace

AudioManager::SoundChannel* AudioHelper::PlaySound(ESound soundKey, SoundOptions options)
{
    auto& manager = AudioManager::Get();
    if (!SwitchOn(manager.GetStoredSwitches().isSoundOn))
        return nullptr;
    return manager.PlaySound(soundKey, options);
}

AudioManager::MusicChannel* AudioHelper::PlayMusic(EMusic musicKey)
{
    auto& manager = AudioManager::Get();
    if (!SwitchOn(manager.GetStoredSwitches().isMusicOn))
        return nullptr;
    return manager.PlayMusic(musicKey, 1);
}

AudioManager::SoundChannel* AudioHelper::PlaySoundIfNotPlaying(ESound soundKey)
{
    if (AudioManager::Get().IsSoundPlaying(soundKey))
        return nullptr;
    return PlaySound(soundKey);
}

AudioManager::SoundChannel* AudioHelper::PlayRandomSound(const std::vector<ESound>& soundKeys)
{
    if (soundKeys.empty())
        return nullptr;
    const int pick = wp::Runtime::Current().Rng().Range(0, static_cast<int>(soundKeys.size()));
    return PlaySound(soundKeys[static_cast<size_t>(pick)]);
}

void AudioHelper::StopSound(ESound soundKey)
{
    AudioManager::Get().StopSound(soundKey);
}

void AudioHelper::StopMusic(EMusic musicKey)
{
    AudioManager::Get().StopMusic(musicKey);
}
