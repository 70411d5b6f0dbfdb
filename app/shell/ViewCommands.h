#pragma once

namespace wp {
class CommandRegistry;
}

// The automation `views` command: every registered screen and popup and whether it is showing.
void RegisterViewCommands(wp::CommandRegistry& registry);
