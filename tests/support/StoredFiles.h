#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace wp::test {

// What is wrong with one file the app stored; empty when it reads back. JSON and JSON lines are
// parsed, the preferences' user record decoded, MP4 files read by ffprobe; anything set aside as
// unreadable or left half-saved (a temp file) is a fault of its own.
std::string UnreadableReason(const std::filesystem::path& file);

// Every regular file under a folder, checked as above.
struct StoredFilesCheck {
    int checked { 0 };
    // Path relative to the folder, and what is wrong with it.
    std::vector<std::pair<std::string, std::string>> problems;
};
StoredFilesCheck CheckStoredFiles(const std::filesystem::path& folder);

} // namespace wp::test
