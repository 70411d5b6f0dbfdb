#pragma once
#include <filesystem>
#include <string>

namespace wp {

enum class SystemPage { AppSettings, WifiSettings };

// Sends the user out of the app: to a page of the system settings, or to a link (web page,
// store page). Opening happens in the background; a failure is logged, never reported back, as
// the user has left the app either way.
class SystemOpener {
public:
    virtual ~SystemOpener() = default;
    virtual void OpenPage(SystemPage page) = 0;
    // http(s) and store ("market://details?id=...") links; anything else is refused and logged.
    virtual void OpenLink(const std::string& url) = 0;
    // The file manager at a file the app wrote (a clip copied into the gallery), the file picked
    // out where the file manager can do that. Only an absolute path to an existing file is shown.
    virtual void ShowFile(const std::filesystem::path& file) = 0;
};

// The `target` of the `open` event for a page: "app_settings", "wifi_settings".
const char* SystemPageName(SystemPage page);

} // namespace wp
