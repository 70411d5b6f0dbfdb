#pragma once
#include "app/ar/CharacterState.h"

// One animation state of a character, as its controller switches between them.
class IMovement {
public:
    virtual ~IMovement() = default;
    virtual CharacterState GetState() const = 0;
    virtual void Enter() = 0;
    virtual void Exit() = 0;
    // Whether a request for this state while it is current restarts it.
    virtual bool IsLoop() const = 0;
};
