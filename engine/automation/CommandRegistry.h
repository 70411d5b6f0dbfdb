#pragma once
#include "engine/core/AppHost.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Knobs.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace wp {

// Thrown by a command handler for an error reply ({"ok": false, "error": message}).
class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AutomationContext {
    Runtime& runtime;
    AppHost& host;
    Knobs& knobs;
    bool quitRequested { false };
};

// A command handler gets the request object and returns the reply's extra fields (an object;
// "ok": true is added).
using CommandHandler = std::function<nlohmann::json(const nlohmann::json& request, AutomationContext& ctx)>;

class CommandRegistry {
public:
    void Add(const std::string& name, CommandHandler handler) { _commands[name] = std::move(handler); }
    const CommandHandler* Find(const std::string& name) const
    {
        auto it = _commands.find(name);
        return it == _commands.end() ? nullptr : &it->second;
    }
    // Extra keys of the `state` reply ("mode", ...), filled by the app.
    void AddStateField(const std::string& key, std::function<nlohmann::json()> provider) { _state[key] = std::move(provider); }
    const std::map<std::string, std::function<nlohmann::json()>>& StateFields() const { return _state; }

private:
    std::map<std::string, CommandHandler> _commands;
    std::map<std::string, std::function<nlohmann::json()>> _state;
};

// Request field helpers: missing or mistyped fields raise an AutomationError naming the field.
double RequireNumber(const nlohmann::json& request, const char* field);
std::string RequireString(const nlohmann::json& request, const char* field);
double OptionalNumber(const nlohmann::json& request, const char* field, double fallback);

// Each command family lives in its own file and registers itself here.
void RegisterTimeCommands(CommandRegistry& registry);
void RegisterLookCommands(CommandRegistry& registry);
void RegisterLifeCommands(CommandRegistry& registry);
void RegisterKnobCommands(CommandRegistry& registry);
// Every command family above (the UI ones are added by their own Register function).
void RegisterCoreCommands(CommandRegistry& registry);

} // namespace wp
