#pragma once
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"

// For the services reached through a static `instance` that live on across the scene change (the
// ad, analytics and cloud managers): the first one takes the slot and survives scene changes; a
// later one removes itself. The slot empties when the runtime ends (tests run several).
// Returns false for a later one.
template <typename T>
bool ClaimSurvivingInstance(T* self, T*& slot)
{
    wp::Runtime& runtime = self->GetRuntime();
    if (slot && slot != self) {
        runtime.Destroy(self->GetObject());
        return false;
    }
    slot = self;
    runtime.AddResetHook([&slot] { slot = nullptr; });
    runtime.DontDestroyOnLoad(self->GetObject());
    return true;
}
