/*
 * Attack state: entering fires the "Attack" trigger, which cannot fire again until Exit clears the
 * playing flag.
 */
#pragma once
#include "app/ar/CharacterBase.h"

class CharacterAttack : public CharacterBase {
public:
    CharacterAttack(wp::Animator* animator, CharacterType type, bool canLoop)
        : CharacterBase(animator, CharacterState::Attack, type, canLoop)
    {
    }
    void Enter() override { StartPlaying(); }
    void Exit() override { StopPlaying(); }
};
