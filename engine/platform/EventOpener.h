#pragma once
#include "engine/core/EventLog.h"
#include "engine/platform/SystemOpener.h"

namespace wp {

// An opener that a person watching the event log notices: every page or link that is opened
// emits an `open` event with `target` ("app_settings", "wifi_settings" or the link). Links other
// than http(s) and store links are refused with an error line and no event. A shown file's target
// is its absolute path. Backends that can
// really open things derive from it and do so in Launch (the scripted phone only reports).
class EventOpener : public SystemOpener {
public:
    explicit EventOpener(EventLog& events) : _events(events) { }

    void OpenPage(SystemPage page) override;
    void OpenLink(const std::string& url) override;
    void ShowFile(const std::filesystem::path& file) override;

    // http://, https:// and market:// links with something after the scheme and no white space
    // or control characters; these are the only ones handed on.
    static bool IsOpenableLink(const std::string& url);

protected:
    virtual void LaunchPage(SystemPage /*page*/) { }
    virtual void LaunchLink(const std::string& /*url*/) { }
    virtual void LaunchShowFile(const std::filesystem::path& /*file*/) { }

private:
    EventLog& _events;
};

} // namespace wp
