/*
 * Reads, replaces, lists and removes files, turning failures into empty results or messages
 * instead of exceptions. Writes go through DurableWriter, either at once or on its background
 * writer. Operations that call Settle first wait for pending background replaces of their path, so
 * they act on the contents saved last.
 */
#include "engine/platform/FileStore.h"

#include "engine/core/DurableWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace wp {

namespace {

// Background replaces of the path (or inside it) still on their way land first; other files'
// saves do not hold anything up (downloads on worker threads go on at their own pace).
void Settle(const fs::path& path)
{
    auto& writer = DurableWriter::Shared();
    if (!writer.Idle())
        writer.WaitFor(path);
}

Expected<void> Checked(const std::error_code& ec)
{
    if (ec)
        return Unexpected(ec.message());
    return {};
}

} // namespace

std::optional<std::string> FileStore::Read(const fs::path& path)
{
    Settle(path);
    std::error_code ec;
    // Tested before opening because a stream on a folder may open and only fail when read.
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Inserting an empty file sets the fail bit on buffer, not on in, so an empty file comes back
    // as an empty string rather than as nothing.
    if (in.bad())
        return std::nullopt;
    return std::move(buffer).str();
}

Expected<void> FileStore::WriteAtomically(const fs::path& path, const std::string& contents)
{
    // An older background replace landing after this write would bring the old contents back.
    Settle(path);
    // Cleared so that an error left by an earlier call is not reported as the reason; if it is
    // still zero after a failure, the message gives no reason.
    errno = 0;
    if (DurableWriter::WriteNow(path, contents))
        return {};
    int err = errno;
    return Unexpected("cannot write " + path.string() + (err ? std::string(": ") + std::strerror(err) : ""));
}

Expected<void> FileStore::WriteAtomicallyInBackground(const fs::path& path, const std::string& contents)
{
    std::string error;
    if (!DurableWriter::Shared().WriteInBackground(path, contents, &error))
        return Unexpected(std::move(error));
    return {};
}

bool FileStore::Exists(const fs::path& path)
{
    Settle(path);
    std::error_code ec;
    return fs::exists(path, ec);
}

bool FileStore::IsFile(const fs::path& path)
{
    Settle(path);
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool FileStore::AdoptLeftovers(const fs::path& path, const std::function<bool(const std::string&)>& complete)
{
    Settle(path);
    return DurableWriter::AdoptLeftovers(path, complete);
}

std::optional<fs::path> FileStore::Canonical(const fs::path& path)
{
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (ec)
        return std::nullopt;
    return real;
}

bool FileStore::IsDirectory(const fs::path& path)
{
    Settle(path);
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<std::uintmax_t> FileStore::Size(const fs::path& path)
{
    Settle(path);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    auto size = fs::file_size(path, ec);
    if (ec)
        return std::nullopt;
    return size;
}

std::vector<fs::path> FileStore::ListFiles(const fs::path& folder)
{
    Settle(folder);
    std::vector<fs::path> files;
    std::error_code ec;
    // An unreadable folder sets ec at once and gives an empty list; an error midway ends the loop
    // and keeps what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

Expected<void> FileStore::Rename(const fs::path& from, const fs::path& to)
{
    // Both ends must settle: a late replace of from would recreate it, and one of to would
    // overwrite the moved file.
    Settle(from);
    Settle(to);
    std::error_code ec;
    fs::rename(from, to, ec);
    return Checked(ec);
}

Expected<void> FileStore::CreateDirectories(const fs::path& path)
{
    Settle(path);
    std::error_code ec;
    // An existing folder leaves ec clear, so it counts as success.
    fs::create_directories(path, ec);
    return Checked(ec);
}

Expected<void> FileStore::RemoveAll(const fs::path& path)
{
    // A replace landing after the removal would bring the file back.
    Settle(path);
    std::error_code ec;
    fs::remove_all(path, ec);
    return Checked(ec);
}

} // namespace wp
