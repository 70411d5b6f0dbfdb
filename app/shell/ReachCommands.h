#pragma once

namespace wp {
class CommandRegistry;
}

// The automation `reach` command: every control a person sees on the top-most view, and whether a
// tap at its centre reaches it. Reply: `view` (path of the top-most view), `checked` (how many
// controls), `controls` ([{ `path`, `shown`: the part a person sees, [x, y, w, h] }]), `faults`: [{ `element` (path), `hit` (path of what would take the tap, or null) }].
// Nothing is tapped: the answer comes from the same hit test a touch goes through.
void RegisterReachCommands(wp::CommandRegistry& registry);
