/*
 * Pause and resume call straight into the runtime, while quit only raises a flag in the context,
 * so its handler still returns a reply and the shutdown is left to whoever reads the flag.
 */
#include "engine/automation/CommandRegistry.h"

namespace wp {

void RegisterLifeCommands(CommandRegistry& registry)
{
    registry.Add("pause", [](const nlohmann::json&, AutomationContext& ctx) {
        ctx.runtime.Pause(true);
        return nlohmann::json::object();
    });
    registry.Add("resume", [](const nlohmann::json&, AutomationContext& ctx) {
        ctx.runtime.Pause(false);
        return nlohmann::json::object();
    });
    registry.Add("quit", [](const nlohmann::json&, AutomationContext& ctx) {
        ctx.quitRequested = true;
        return nlohmann::json::object();
    });
}

} // namespace wp
