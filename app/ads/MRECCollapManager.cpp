#include "app/ads/MRECCollapManager.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

MRECCollapManager* MRECCollapManager::I()
{
    if (instance)
        return instance;
    auto& runtime = wp::Runtime::Current();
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
    instance = this;
    GetRuntime().DontDestroyOnLoad(GetObject());
    GetRuntime().AddResetHook([] { instance = nullptr; });
}

void MRECCollapManager::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}
