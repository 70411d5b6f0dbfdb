#pragma once

namespace wp {
class Runtime;
}

// Registers the authored template of every view ("Prefabs/" + the view's full class name).
void RegisterAppTemplates(wp::Runtime& runtime);
