/*
 * Fills an automation command registry with the engine's command families, the app's view and
 * reach commands, and three state fields. The fields are functions that look up the game
 * controller and the services when they are called, so a service replaced later is still found.
 * None of them needs its source to exist.
 */
#include "app/AppCommands.h"

#include "app/home/GameController.h"
#include "app/shell/ReachCommands.h"
#include "app/shell/ViewCommands.h"
#include "engine/automation/UiCommands.h"
#include "engine/core/Runtime.h"
#include "engine/platform/CameraService.h"
#include "engine/platform/PermissionService.h"

void RegisterAppCommands(wp::CommandRegistry& registry)
{
    wp::RegisterCoreCommands(registry);
    wp::RegisterInputCommands(registry);
    wp::RegisterWidgetCommands(registry);
    RegisterViewCommands(registry);
    RegisterReachCommands(registry);
    registry.AddStateField("mode", [] {
        return std::string(GameController::Find() ? ToString(GameController::Get().CurrentMode()) : "None");
    });
    // The cameras the phone reports and whether the camera permission is granted.
    registry.AddStateField("cameras", [] {
        auto* cameras = wp::Runtime::Current().GetServices().Find<wp::CameraService>();
        nlohmann::json names = nlohmann::json::array();
        if (cameras)
            for (auto& device : cameras->Devices())
                names.push_back(device.name);
        return names;
    });
    registry.AddStateField("camera_permission", [] {
        auto* permissions = wp::Runtime::Current().GetServices().Find<wp::PermissionService>();
        // A missing permission service reads as false, the same as a permission not granted.
        return permissions && permissions->HasCameraPermission();
    });
}
