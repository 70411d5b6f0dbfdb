#pragma once
#include "app/ar/CharacterBase.h"
#include "framework/ESound.h"

// Dancing plays the character's own song in a loop for as long as the state lasts.
class CharacterDance : public CharacterBase {
public:
    CharacterDance(wp::Animator* animator, CharacterType type, bool canLoop);

    ESound Sound() const { return _sound; }
    static ESound SongOf(CharacterType type);

    void Enter() override;
    void Exit() override;

private:
    ESound _sound;
};
