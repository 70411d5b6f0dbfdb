/*
 * Hands out one shared manager, creating it on demand. Awake registers it as a service, the lookup
 * that EnsureInstance tries first, and OnDestroy withdraws it.
 */
#include "app/ads/MRECCollapManager.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

MRECCollapManager* MRECCollapManager::EnsureInstance()
{
    if (MRECCollapManager* found = instance)
        return found;
    auto& runtime = wp::Runtime::Current();
    // Finds a component whose Awake has not registered it yet, avoiding a second holder.
    if (auto* found = runtime.FindObjectOfType<MRECCollapManager>())
        return found;
    auto* holder = runtime.CreateObject("MRECCollapManager");
    return holder->AddComponent<MRECCollapManager>();
}

void MRECCollapManager::Awake()
{
    // The first instance is the one that stays; later ones are not made the instance.
    if (instance)
        return;
    GetRuntime().GetServices().Provide<MRECCollapManager>(this, weak_from_this());
    GetRuntime().DontDestroyOnLoad(GetObject());
}

void MRECCollapManager::OnDestroy()
{
    GetRuntime().GetServices().Withdraw<MRECCollapManager>(this);
}
