#pragma once

namespace wp {
class Knobs;
class Runtime;
}

// Provides the platform services the app's code asks the runtime for: HTTP, audio mixing, the
// device identifier, haptics, analytics and attribution logs, remote configuration, the cloud
// services check and the localisation table. Call after the settings are loaded.
void ProvidePlatformServices(wp::Runtime& runtime, wp::Knobs& knobs);
