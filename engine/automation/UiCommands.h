#pragma once

namespace wp {

class CommandRegistry;

// tap, tap_at, type, drag, hold, release (InputCommands.cpp).
void RegisterInputCommands(CommandRegistry& registry);
// find, tree (WidgetCommands.cpp).
void RegisterWidgetCommands(CommandRegistry& registry);

} // namespace wp
