/*
 * Turns one line of JSON into a command call and the outcome into one line of JSON. The line is
 * parsed, its "cmd" is looked up in the registry, and the handler runs with the whole request and
 * the shared context. Handlers read their fields through the helpers below, whose AutomationError
 * ends up as the error text of the reply.
 */
#include "engine/automation/AutomationServer.h"

#include "engine/core/Log.h"

namespace wp {

namespace {
    std::string ErrorReply(const std::string& message)
    {
        // An indent of -1 keeps the reply on one line. Messages can quote bytes of the request, so
        // invalid UTF-8 is replaced; the default would throw here, outside any try block.
        return nlohmann::json { { "ok", false }, { "error", message } }.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

std::string AutomationServer::HandleLine(const std::string& line)
{
    nlohmann::json request;
    try {
        request = nlohmann::json::parse(line);
    } catch (const std::exception& e) {
        return ErrorReply(std::string("malformed line: ") + e.what());
    }
    if (!request.is_object())
        return ErrorReply("malformed line: expected a JSON object");
    auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string())
        return ErrorReply("missing \"cmd\"");
    const CommandHandler* handler = _registry.Find(cmd->get<std::string>());
    if (!handler)
        return ErrorReply("unknown command: " + cmd->get<std::string>());
    try {
        nlohmann::json reply = (*handler)(request, _context);
        // A result such as an array cannot take the "ok" key, so it is dropped for an empty
        // object.
        if (!reply.is_object())
            reply = nlohmann::json::object();
        reply["ok"] = true;
        return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const AutomationError& e) {
        // This catch must precede the std::exception one, which would also match. Expected
        // refusals are not logged.
        return ErrorReply(e.what());
    } catch (const std::exception& e) {
        Log::Error("Automation command {} failed: {}", cmd->get<std::string>(), e.what());
        return ErrorReply(std::string("command failed: ") + e.what());
    }
}

double RequireNumber(const nlohmann::json& request, const char* field)
{
    auto it = request.find(field);
    if (it == request.end() || !it->is_number())
        throw AutomationError(std::string("\"") + field + "\" must be a number");
    return it->get<double>();
}

std::string RequireString(const nlohmann::json& request, const char* field)
{
    auto it = request.find(field);
    if (it == request.end() || !it->is_string())
        throw AutomationError(std::string("\"") + field + "\" must be a string");
    return it->get<std::string>();
}

double OptionalNumber(const nlohmann::json& request, const char* field, double fallback)
{
    auto it = request.find(field);
    // Only a missing field gets the fallback; an explicit null is an error.
    if (it == request.end())
        return fallback;
    if (!it->is_number())
        throw AutomationError(std::string("\"") + field + "\" must be a number");
    return it->get<double>();
}

void RegisterCoreCommands(CommandRegistry& registry)
{
    RegisterTimeCommands(registry);
    RegisterLookCommands(registry);
    RegisterLifeCommands(registry);
    RegisterKnobCommands(registry);
}

} // namespace wp
