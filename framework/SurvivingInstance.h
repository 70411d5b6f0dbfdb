#pragma once
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"

// For the managers that live on across the scene change (the ad, analytics and cloud managers):
// the first one provides itself to the runtime's Services and survives scene changes; a later
// one (the loading scene built again) removes itself. Returns false for a later one. The entry
// goes with the manager (Services::Withdraw in OnDestroy, or its end) and with the runtime.
template <typename T>
bool ProvideSurvivingInstance(T* self)
{
    wp::Runtime& runtime = self->GetRuntime();
    T* existing = runtime.GetServices().template Find<T>();
    if (existing && existing != self) {
        runtime.Destroy(self->GetObject());
        return false;
    }
    runtime.GetServices().template Provide<T>(self, self->weak_from_this());
    runtime.DontDestroyOnLoad(self->GetObject());
    return true;
}
