/*
 * Idle state: fires the "Idle" trigger on entry; being non-looping, it ignores repeated requests.
 */
#pragma once
#include "app/ar/CharacterBase.h"

class CharacterIdle : public CharacterBase {
public:
    CharacterIdle(wp::Animator* animator, CharacterType type) : CharacterBase(animator, CharacterState::Idle, type, false) { }
    void Enter() override { StartPlaying(); }
    void Exit() override { StopPlaying(); }
};
