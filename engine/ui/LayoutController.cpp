/*
 * Keeps a controller registered with the UI system while enabled; disabling tolerates a missing
 * system.
 */
#include "engine/ui/LayoutController.h"

#include "engine/ui/UiSystem.h"

namespace wp {

void LayoutController::OnEnable() { UiSystem::Install(GetRuntime()).Register(this); }

void LayoutController::OnDisable()
{
    if (auto* ui = UiSystem::Find(GetRuntime()))
        ui->Unregister(this);
}

} // namespace wp
