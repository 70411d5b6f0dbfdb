/*
 * Couples the dance trigger with the character's looping song: Enter starts both, and Exit stops
 * the song and clears the playing flag.
 */
#include "app/ar/CharacterDance.h"

#include "framework/AudioManager.h"

CharacterDance::CharacterDance(wp::Animator* animator, CharacterType type, bool canLoop)
    : CharacterBase(animator, CharacterState::Dance, type, canLoop), _sound(SongOf(type))
{
}

ESound CharacterDance::SongOf(CharacterType type)
{
    switch (type) {
    case CharacterType::Woodknocker: return ESound::BGM_knocker;
    case CharacterType::Rootstomp: return ESound::rootstomp_dance;
    case CharacterType::Finstep: return ESound::FINSTEP_SONG;
    }
    // Reached only by a value outside the enum.
    return ESound::BGM_knocker;
}

void CharacterDance::Enter()
{
    // Entering again while already dancing ends here, so the song is not started a second time.
    if (!StartPlaying())
        return;
    if (auto* audio = AudioManager::Find())
        audio->PlaySound(_sound, { .loop = Loop::Yes });
}

void CharacterDance::Exit()
{
    StopPlaying();
    if (auto* audio = AudioManager::Find())
        audio->StopSound(_sound);
}
