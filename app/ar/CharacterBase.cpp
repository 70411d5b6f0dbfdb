/*
 * Fires a state's trigger once per entry, using the playing flag as the guard.
 */
#include "app/ar/CharacterBase.h"

#include "engine/render/Animator.h"

#include <string>

bool CharacterBase::StartPlaying()
{
    if (IsPlayingAnimation)
        return false;
    IsPlayingAnimation = true;
    // Without an animator the state still counts as entered.
    if (_animator)
        _animator->SetTrigger(std::string(ToString(_state)));
    return true;
}
