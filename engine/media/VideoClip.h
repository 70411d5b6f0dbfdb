#pragma once
#include <filesystem>
#include <string>

namespace wp {

// A video file that ships with the app (the content's "videos" folder), as a scene refers to it.
struct VideoClip {
    std::filesystem::path path {};

    std::string Name() const { return path.filename().string(); }
    bool Empty() const { return path.empty(); }
};

} // namespace wp
