/*
 * Lights the platform torch for a pulse and keeps one timer that turns it off again. Flash arms or
 * extends the timer; the timer and the pause, quit and destroy hooks all end in SwitchOff.
 */
#include "app/call/FlashManager.h"

#include "app/call/PermissionManager.h"
#include "engine/core/Log.h"
#include "engine/platform/PermissionService.h"
#include "engine/platform/Torch.h"

#include <algorithm>

wp::Torch* FlashManager::GetTorch() { return GetRuntime().GetServices().Find<wp::Torch>(); }

void FlashManager::Flash(float time)
{
    auto* permissions = GetRuntime().GetServices().Find<wp::PermissionService>();
    wp::Torch* torch = GetTorch();
    if (!permissions || !permissions->HasCameraPermission() || !torch || !torch->HasTorch())
        return;
    if (auto switched = torch->Switch(true))
        _lit = true;
    else
        wp::Log::Error("can not turn flashlight on off: {}", switched.error());
    // Scheduled whatever the switch-on did: a torch that went on before reporting a failure
    // must not stay lit.
    double now = GetRuntime().GetTime().unscaledTime;
    // A negative time counts as zero. With the torch due off at 10.5, a 0.5 s pulse at 10.2 moves
    // that to 10.7, while a 0.1 s pulse leaves it.
    double offAt = now + std::max(0.f, time);
    if (_offTimer && offAt <= _offAt)
        return;
    _offAt = offAt;
    _offTimer = After(static_cast<float>(offAt - now), [this] { SwitchOff(); }, wp::Clock::Real);
}

void FlashManager::SwitchOff()
{
    _offTimer.Kill();
    wp::Torch* torch = GetTorch();
    if (!torch || !torch->HasTorch())
        return;
    // After a failed switch-off _lit stays true, so a later pause, quit or destroy tries again.
    if (auto switched = torch->Switch(false))
        _lit = false;
    else
        wp::Log::Error("can not turn flashlight on off: {}", switched.error());
}

void FlashManager::OnApplicationPause(bool paused)
{
    // The timer is checked too, because a failed switch-on leaves _lit false.
    if (paused && (_offTimer || _lit))
        SwitchOff();
}

void FlashManager::OnApplicationQuit()
{
    if (_offTimer || _lit)
        SwitchOff();
}

void FlashManager::OnDestroy()
{
    if (_offTimer || _lit)
        SwitchOff();
    MonoSingleton<FlashManager>::OnDestroy();
}
