/*
 * Registers the canvas with the UI system while it is enabled; enabling it again takes a new order
 * number.
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/UiSystem.h"

namespace wp {

void Canvas::OnEnable()
{
    auto& ui = UiSystem::Install(GetRuntime());
    _enableOrder = ui.NextEnableOrder();
    ui.Register(this);
}

void Canvas::OnDisable()
{
    if (auto* ui = UiSystem::Find(GetRuntime()))
        ui->Unregister(this);
}

} // namespace wp
