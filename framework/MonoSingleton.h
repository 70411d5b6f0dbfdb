#pragma once
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeName.h"

// Base of every app service with one reachable instance. The instance is the component that ran
// its creation step last, or the one found in the loaded scenes, or a temporary one created on
// demand. Initiate() is the service's one-time setup; it can run twice for one instance (found
// before its own creation step, or created as a temporary instance), so it must tolerate that.
template <typename T>
class MonoSingleton : public wp::Component {
public:
    static T* Instance()
    {
        if (m_Instance)
            return m_Instance;
        auto& runtime = wp::Runtime::Current();
        SetSlot(runtime.FindObjectOfType<T>());
        if (!m_Instance) {
            const std::string& name = wp::TypeName<T>();
            wp::Log::Warning("No instance of {}, a temporary one is created.", name);
            wp::Object* holder = runtime.CreateObject("Temp Instance of " + name);
            T* created = holder->AddComponent<T>();
            if (!m_Instance)
                SetSlot(created);
            if (!m_Instance)
                wp::Log::Error("Problem during the creation of {}", name);
        }
        if (m_Instance)
            static_cast<MonoSingleton<T>*>(m_Instance)->Initiate();
        return m_Instance;
    }

    // True when a slot is filled, without creating anything.
    static bool HasInstance() { return m_Instance != nullptr; }

protected:
    virtual void Initiate() { }

    void Awake() override
    {
        SetSlot(static_cast<T*>(this));
        Initiate();
    }

    void OnApplicationQuit() override { m_Instance = nullptr; }

    static void SetSlot(T* instance)
    {
        m_Instance = instance;
        // Tests run several runtimes in one process: a runtime's end empties the slot.
        auto& runtime = wp::Runtime::Current();
        if (s_hooked != &runtime) {
            s_hooked = &runtime;
            runtime.AddResetHook([] {
                m_Instance = nullptr;
                s_hooked = nullptr;
            });
        }
    }

    static inline T* m_Instance = nullptr;

private:
    static inline wp::Runtime* s_hooked = nullptr;
};
