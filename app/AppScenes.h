#pragma once
#include "engine/core/Runtime.h"

#include <functional>
#include <string>
#include <vector>

// Loads the app's settings (with the `--set` overrides) and content, provides them as services,
// registers the view templates and the two scenes, and opens the loading scene. Returns a message
// naming what is wrong with the settings or the content, or empty.
// provideServices runs once the settings are in place (services read them).
std::string ConfigureAppScenes(wp::Runtime& runtime, const std::vector<std::string>& settingOverrides,
    const std::function<void()>& provideServices);

// The two scenes as code (exposed for tests that build a scene on its own).
void BuildLoadingScene(wp::Runtime& runtime);
void BuildHomeScene(wp::Runtime& runtime);
