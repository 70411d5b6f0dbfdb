#include "app/AppCommands.h"

#include "app/shell/GameController.h"
#include "app/shell/ViewCommands.h"
#include "engine/automation/UiCommands.h"

void RegisterAppCommands(wp::CommandRegistry& registry)
{
    wp::RegisterCoreCommands(registry);
    wp::RegisterInputCommands(registry);
    wp::RegisterWidgetCommands(registry);
    RegisterViewCommands(registry);
    registry.AddStateField("mode", [] {
        return std::string(GameController::Find() ? ToString(GameController::EnsureInstance()->CurrentMode()) : "None");
    });
}
