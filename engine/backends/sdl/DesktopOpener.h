#pragma once
#include "engine/core/MainThreadDispatcher.h"
#include "engine/platform/EventOpener.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wp {

// The desktop's way out of the app: links through `xdg-open`, the settings pages through the
// desktop's settings tool (GNOME's, KDE's or Xfce's, whichever is installed). Programs are
// started directly with their arguments (never through a shell), so no link can become a
// command; a store link ("market://details?id=X") opens the store's web page. A program that
// is missing or ends with a failure is logged (from the main thread); the user is not told, as on
// the phone. Each opening also emits the `open` event.
class DesktopOpener : public EventOpener {
public:
    // searchPath: where programs are looked up (the PATH variable by default).
    DesktopOpener(EventLog& events, MainThreadDispatcher& dispatcher, std::string searchPath = {});
    ~DesktopOpener() override;

    // The program and arguments used for a page or a link (empty: nothing installed can open it).
    std::vector<std::string> CommandFor(SystemPage page) const;
    std::vector<std::string> CommandFor(const std::string& url) const;
    // What opens a folder when no file manager answers on the session bus.
    std::vector<std::string> CommandForFolder(const std::filesystem::path& folder) const;
    // Programs started and not yet ended.
    int Running() const;

protected:
    void LaunchPage(SystemPage page) override;
    void LaunchLink(const std::string& url) override;
    // org.freedesktop.FileManager1.ShowItems on the session bus (GDBus, off the main thread),
    // else xdg-open on the file's folder.
    void LaunchShowFile(const std::filesystem::path& file) override;

private:
    struct Shared;
    // Starts the program; the reason when it did not start.
    static std::string Run(const std::shared_ptr<Shared>& shared, const std::string& what, std::vector<std::string> command);
    std::string Find(const std::string& program) const;
    void Spawn(const std::string& what, std::vector<std::string> command);

    std::string _searchPath;
    std::shared_ptr<Shared> _shared;
};

} // namespace wp
