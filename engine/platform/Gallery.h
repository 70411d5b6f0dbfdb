#pragma once
#include "engine/core/Expected.h"

#include <filesystem>
#include <functional>
#include <string>

namespace wp {

// The copy in the gallery, or why there is none.
using GallerySaveResult = Expected<std::filesystem::path>;

// The phone's gallery: saving a video file into a named album. The copy is made in the
// background; done runs on the main thread. Every save is also a `gallery` event.
class Gallery {
public:
    using Callback = std::function<void(const GallerySaveResult&)>;
    virtual ~Gallery() = default;
    // fileName is made safe (see GalleryFileName); an existing file is never replaced.
    virtual void SaveVideo(const std::filesystem::path& source, const std::string& album,
        const std::string& fileName, Callback done) = 0;
};

// A name the gallery can store: valid UTF-8 without '/', '\\', NUL or control characters, not
// starting with a dot (leading dots and spaces are dropped), at most maxBytes bytes cut at a
// character boundary (the extension kept), and fallbackStem when nothing of the stem is left.
// stem and extension (".mp4") are given apart so that the extension always survives.
std::string GalleryFileName(const std::string& stem, const std::string& extension, const std::string& fallbackStem,
    size_t maxBytes = 200);

} // namespace wp
