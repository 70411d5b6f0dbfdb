#pragma once
#include "engine/core/Mutex.h"
#include "engine/platform/Gallery.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace wp {

class EventLog;
class Knobs;
class MainThreadDispatcher;

// The gallery as a folder: album folders under a root (the window: the user's videos folder;
// headless: a folder under the data folder, never the real one). A copy goes to a hidden
// temporary file in the album first and is renamed into place without replacing anything, so a
// half-copied video is never seen under its name; a clash gets " (1)", " (2)", ... Headless, the
// `gallery.result` knob ("ok" or "error") decides how the phone answers, as a user refusing the
// permission would.
class FolderGallery : public Gallery {
public:
    FolderGallery(std::filesystem::path root, MainThreadDispatcher& dispatcher, EventLog& events,
        const Knobs* knobs = nullptr);
    ~FolderGallery() override;

    void SaveVideo(const std::filesystem::path& source, const std::string& album, const std::string& fileName,
        Callback done) override;

    const std::filesystem::path& Root() const { return _root; }

    // The user's videos folder: `xdg-user-dir VIDEOS` (run without a shell), else $HOME/Videos.
    static std::filesystem::path UserVideosFolder();

    // Copies source into folder as fileName (" (n)" added on a clash); the path of the copy.
    static GallerySaveResult CopyInto(const std::filesystem::path& source, const std::filesystem::path& folder,
        const std::string& fileName);

private:
    std::filesystem::path _root;
    MainThreadDispatcher& _dispatcher;
    EventLog& _events;
    const Knobs* _knobs;
    Mutex _mutex;
    std::vector<std::thread> _copies WP_GUARDED_BY(_mutex);
};

} // namespace wp
