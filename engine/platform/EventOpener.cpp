/*
 * Reports each opening as an `open` event and then calls the matching Launch hook, which does
 * nothing unless a backend overrides it. Links and files are checked first; a refused one leaves
 * an error line, with no event and no launch.
 */
#include "engine/platform/EventOpener.h"

#include "engine/core/Log.h"

#include <array>

namespace wp {

const char* SystemPageName(SystemPage page)
{
    switch (page) {
    case SystemPage::AppSettings:
        return "app_settings";
    case SystemPage::WifiSettings:
        return "wifi_settings";
    }
    return "unknown";
}

void EventOpener::OpenPage(SystemPage page)
{
    _events.Emit("open", { { "target", SystemPageName(page) } });
    LaunchPage(page);
}

void EventOpener::OpenLink(const std::string& url)
{
    if (!IsOpenableLink(url)) {
        Log::Error("Link not opened, only web and store links are: {}", url);
        return;
    }
    _events.Emit("open", { { "target", url } });
    LaunchLink(url);
}

void EventOpener::ShowFile(const std::filesystem::path& file)
{
    // The error_code overload does not throw; a lookup that fails counts as no file.
    std::error_code ec;
    if (!file.is_absolute() || !std::filesystem::is_regular_file(file, ec)) {
        Log::Error("File not shown, it is not there: {}", file.string());
        return;
    }
    _events.Emit("open", { { "target", file.string() } });
    LaunchShowFile(file);
}

bool EventOpener::IsOpenableLink(const std::string& url)
{
    static const std::array<std::string, 3> schemes = { "http://", "https://", "market://" };
    bool known = false;
    for (auto& scheme : schemes)
        if (url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0)
            known = true;
    if (!known)
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace wp
