/*
 * Run state: fires the "Run" trigger on entry and not again while walking goes on.
 */
#pragma once
#include "app/ar/CharacterBase.h"

class CharacterRun : public CharacterBase {
public:
    CharacterRun(wp::Animator* animator, CharacterType type) : CharacterBase(animator, CharacterState::Run, type, false) { }
    void Enter() override { StartPlaying(); }
    void Exit() override { StopPlaying(); }
};
