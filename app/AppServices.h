#pragma once

namespace wp {
class Knobs;
class Runtime;
}

// Provides the platform services the app's code asks the runtime for: HTTP, audio mixing, the
// device identifier, haptics, analytics and attribution logs, remote configuration, the cloud
// services check and the localisation table. Call after the settings are loaded.
void ProvidePlatformServices(wp::Runtime& runtime, wp::Knobs& knobs);

// The window's camera, camera permission, torch and opener in place of the scripted phone's:
// the machine's V4L2 cameras with the virtual camera as the VirtualCamera setting says, the
// permission granted when one can be opened, the LED torch, xdg-open and the settings tool.
void ProvideWindowCameraServices(wp::Runtime& runtime);
