#pragma once
#include "app/ar/CharacterType.h"
#include "app/ar/IMovement.h"

namespace wp {
class Animator;
}

// Common part of the four states: which character and state it stands for, and whether it has
// been entered. Enter and Exit do nothing here; each state fires its own trigger.
class CharacterBase : public IMovement {
public:
    CharacterBase(wp::Animator* animator, CharacterState state, CharacterType type, bool canLoop)
        : _animator(animator), _state(state), _type(type), _canLoop(canLoop)
    {
    }

    bool IsPlayingAnimation { false };

    wp::Animator* Animator() const { return _animator; }
    CharacterState State() const { return _state; }
    CharacterType GetCharacterType() const { return _type; }
    bool CanLoop() const { return _canLoop; }

    CharacterState GetState() const override { return _state; }
    void Enter() override { }
    void Exit() override { }
    bool IsLoop() const override { return _canLoop; }

protected:
    // Sets IsPlayingAnimation and fires the state's trigger, unless the state is already playing;
    // true when it did.
    bool StartPlaying();
    void StopPlaying() { IsPlayingAnimation = false; }

private:
    // Raw: the controller's own animator; the controller owns these states, so it outlives them.
    wp::Animator* _animator;
    CharacterState _state;
    CharacterType _type;
    bool _canLoop;
};
