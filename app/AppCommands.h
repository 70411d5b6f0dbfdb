#pragma once
#include "engine/automation/CommandRegistry.h"

// Every automation command of the app: the engine's families, the UI ones and the app's own
// (`views`, the `mode` of `state`).
void RegisterAppCommands(wp::CommandRegistry& registry);
