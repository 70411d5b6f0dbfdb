#pragma once
#include "engine/automation/CommandRegistry.h"

#include <string>

namespace wp {

// One JSON request line in, exactly one JSON reply line out. Never throws: malformed lines,
// unknown commands and failing handlers become error replies.
class AutomationServer {
public:
    AutomationServer(const CommandRegistry& registry, AutomationContext& context) : _registry(registry), _context(context) { }
    std::string HandleLine(const std::string& line);
    bool QuitRequested() const { return _context.quitRequested; }

private:
    const CommandRegistry& _registry;
    AutomationContext& _context;
};

} // namespace wp
