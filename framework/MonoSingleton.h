#pragma once
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeName.h"

#include <cstdlib>

// Base of every app service with one reachable instance. The service provides itself to the
// runtime's Services in its creation step (the last one to wake is the instance) and withdraws
// when it is destroyed; nothing static is kept. Initiate() is the service's one-time
// setup; it can run twice for one instance (found by Get() before its own creation
// step, or created there), so it must tolerate that.
template <typename T>
class MonoSingleton : public wp::Component {
public:
    // Where a missing service is an answer: the awake instance of the current runtime, or null.
    // Never creates anything.
    static T* Find() { return wp::Runtime::HasCurrent() ? wp::Runtime::Current().GetServices().Find<T>() : nullptr; }

    // Where a missing service is a bug: the instance, else the one in the loaded scenes that has
    // not woken yet, else a temporary one created here with a warning.
    static T& Get()
    {
        if (T* found = Find())
            return *found;
        auto& runtime = wp::Runtime::Current();
        T* instance = runtime.FindObjectOfType<T>();
        if (instance) {
            runtime.GetServices().Provide<T>(instance, instance->weak_from_this());
        } else {
            const std::string& name = wp::TypeName<T>();
            wp::Log::Warning("No instance of {}, a temporary one is created.", name);
            wp::Object* holder = runtime.CreateObject("Temp Instance of " + name);
            instance = holder->AddComponent<T>();
            if (!Find())
                runtime.GetServices().Provide<T>(instance, instance->weak_from_this());
            instance = Find();
            if (!instance) {
                wp::Log::Error("Problem during the creation of {}", name);
                std::abort();
            }
        }
        static_cast<MonoSingleton<T>*>(instance)->Initiate();
        return *instance;
    }

protected:
    virtual void Initiate() { }

    void Awake() override
    {
        GetRuntime().GetServices().Provide<T>(static_cast<T*>(this), weak_from_this());
        Initiate();
    }

    // Quit destroys everything right after the quit notifications, and others may still need
    // the service in theirs, so it withdraws only here. Overrides call this one.
    void OnDestroy() override { Withdraw(); }

    void Withdraw() { GetRuntime().GetServices().Withdraw<T>(static_cast<T*>(this)); }
};
