/*
 * Registers a command that reads both registries of the view manager and answers with one JSON
 * object, mapping each view's name to its showing state under "screens" or "popups".
 */
#include "app/shell/ViewCommands.h"

#include "app/shell/UIManager.h"
#include "engine/automation/CommandRegistry.h"

void RegisterViewCommands(wp::CommandRegistry& registry)
{
    registry.Add("views", [](const nlohmann::json&, wp::AutomationContext&) {
        // Created explicitly as objects, because a default json value is null and would appear as
        // such when no view is registered.
        nlohmann::json screens = nlohmann::json::object();
        nlohmann::json popups = nlohmann::json::object();
        // Asking must not create a manager: before the home scene there is simply none.
        if (UIManager* manager = UIManager::Existing()) {
            for (auto& [name, view] : manager->Screens())
                screens[name] = { { "showing", view->IsShowing() } };
            for (auto& [name, view] : manager->Popups())
                popups[name] = { { "showing", view->IsShowing() } };
        }
        return nlohmann::json { { "screens", screens }, { "popups", popups } };
    });
}
