#pragma once
#include <filesystem>

namespace wp {

struct Paths {
    std::filesystem::path persistentDataPath; // the user's data folder (--data-dir)
    std::filesystem::path contentPath;        // the shipped files: tables, media (--content)
};

} // namespace wp
