#pragma once
#include <string>

namespace wp {
class Runtime;
}

// The connection test, the Wi-Fi settings page and the persistent device identifier, for any
// feature that wants them.
class DeviceInfo {
public:
    static constexpr const char* kUdidKey = "didu";

    // True unless the device is not reachable at all.
    static bool HasInternet(wp::Runtime& runtime);
    // Opens the system's Wi-Fi settings; the app counts the trip as one to the system, so no
    // app-open ad greets the user on return.
    static void OpenDeviceWifiSetting(wp::Runtime& runtime);
    // The app is back from the Wi-Fi settings: the trip is over, so later returns from the
    // background get their app-open ad again. Cleared in the next frame, so every foreground
    // check of this frame still sees the trip.
    static void BackFromWifiSetting(wp::Runtime& runtime);
    // The stored identifier ("didu"); on first use the platform's identifier, or a random one when
    // the platform has none, stored and saved at once so it stays the same in later runs.
    static std::string GetUDID(wp::Runtime& runtime);
};
