#pragma once
#include "engine/core/Expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wp {

// The few whole-file operations app code needs (stored records, content tables, tool caches),
// so that app code never opens files itself. Every operation reports failure instead of throwing.
class FileStore {
public:
    // The whole file; nothing when it is missing or cannot be read.
    static std::optional<std::string> Read(const std::filesystem::path& path);
    // Replaces the file atomically (temp file, fsync, rename, fsync of the folder); missing
    // folders are created.
    static Expected<void> WriteAtomically(const std::filesystem::path& path, const std::string& contents);
    // The same with the fsyncs and the rename on the background writer (DurableWriter), for saves
    // during a frame; errors of the write itself are still reported here. Every operation here
    // waits for those replaces first, so what it reads or changes is what was last written.
    static Expected<void> WriteAtomicallyInBackground(const std::filesystem::path& path, const std::string& contents);
    static bool Exists(const std::filesystem::path& path);
    static bool IsFile(const std::filesystem::path& path);
    static bool IsDirectory(const std::filesystem::path& path);
    // The absolute path with every ".", ".." and symbolic link resolved; nothing when the file
    // does not exist.
    static std::optional<std::filesystem::path> Canonical(const std::filesystem::path& path);
    // Size of a regular file; nothing when it is missing or not a regular file.
    static std::optional<std::uintmax_t> Size(const std::filesystem::path& path);
    // The regular files directly in a folder (not in its subfolders), sorted by name; empty when
    // the folder cannot be listed.
    static std::vector<std::filesystem::path> ListFiles(const std::filesystem::path& folder);
    // Moves from onto to, replacing to.
    static Expected<void> Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    static Expected<void> CreateDirectories(const std::filesystem::path& path);
    // Temp files that background replaces of path left when the process was killed: the newest
    // one complete() accepts that is newer than path takes its place, the others are removed
    // (DurableWriter::AdoptLeftovers). True when one was taken.
    static bool AdoptLeftovers(const std::filesystem::path& path, const std::function<bool(const std::string&)>& complete);
    // Deletes a file or a folder with everything in it; success when there was nothing to delete.
    static Expected<void> RemoveAll(const std::filesystem::path& path);
};

} // namespace wp
