#include "app/call/FlashManager.h"

#include "app/call/PermissionManager.h"
#include "engine/core/Log.h"
#include "engine/platform/PermissionService.h"
#include "engine/platform/Torch.h"

#include <algorithm>

wp::Torch* FlashManager::GetTorch() { return GetRuntime().GetServices().Get<wp::Torch>(); }

void FlashManager::Flash(float time)
{
    auto* permissions = GetRuntime().GetServices().Get<wp::PermissionService>();
    wp::Torch* torch = GetTorch();
    if (!permissions || !permissions->HasCameraPermission() || !torch || !torch->HasTorch())
        return;
    std::string error;
    if (torch->Switch(true, &error))
        _lit = true;
    else
        wp::Log::Error("can not turn flashlight on off: {}", error);
    // Scheduled whatever the switch-on did: a torch that went on before reporting a failure
    // must not stay lit.
    double offAt = GetRuntime().GetTime().unscaledTime + std::max(0.f, time);
    _offAt = _offPending ? std::max(_offAt, offAt) : offAt;
    _offPending = true;
}

void FlashManager::Update()
{
    if (_offPending && GetRuntime().GetTime().unscaledTime >= _offAt)
        SwitchOff();
}

void FlashManager::SwitchOff()
{
    _offPending = false;
    wp::Torch* torch = GetTorch();
    if (!torch || !torch->HasTorch())
        return;
    std::string error;
    if (torch->Switch(false, &error))
        _lit = false;
    else
        wp::Log::Error("can not turn flashlight on off: {}", error);
}

void FlashManager::OnApplicationPause(bool paused)
{
    if (paused && (_offPending || _lit))
        SwitchOff();
}

void FlashManager::OnApplicationQuit()
{
    if (_offPending || _lit)
        SwitchOff();
    MonoSingleton<FlashManager>::OnApplicationQuit();
}

void FlashManager::OnDestroy()
{
    if (_offPending || _lit)
        SwitchOff();
}
