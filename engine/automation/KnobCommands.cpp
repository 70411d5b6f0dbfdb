/*
 * Passes a "set" request's value, as raw JSON, to the knob table, and turns a non-empty error
 * string from it into an AutomationError; success answers with an empty object.
 */
#include "engine/automation/CommandRegistry.h"

namespace wp {

void RegisterKnobCommands(CommandRegistry& registry)
{
    registry.Add("set", [](const nlohmann::json& req, AutomationContext& ctx) {
        std::string key = RequireString(req, "key");
        if (!req.contains("value"))
            throw AutomationError("\"value\" is missing");
        std::string error = ctx.knobs.Set(key, req["value"]);
        if (!error.empty())
            throw AutomationError(error);
        return nlohmann::json::object();
    });
}

} // namespace wp
