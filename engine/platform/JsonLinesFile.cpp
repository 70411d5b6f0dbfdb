/*
 * Appends one record per call and keeps no file open between calls. Append serialises the record,
 * makes the folder, rotates a file that would grow too large, ends an unfinished last line and
 * then writes and flushes. A failure to make the folder, rotate, open or write ends the call with
 * its reason.
 */
#include "engine/platform/JsonLinesFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace wp {

namespace fs = std::filesystem;

JsonLinesFile::JsonLinesFile(fs::path path, uintmax_t maxBytes)
    : _path(std::move(path))
    , _maxBytes(maxBytes)
{
}

Expected<std::string> JsonLinesFile::Append(const nlohmann::ordered_json& record)
{
    auto fail = [](std::string why) { return Unexpected(std::move(why)); };
    const std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    std::error_code ec;
    if (_path.has_parent_path()) {
        fs::create_directories(_path.parent_path(), ec);
        if (ec)
            return fail("cannot create " + _path.parent_path().string() + ": " + ec.message());
    }
    const uintmax_t size = fs::exists(_path, ec) ? fs::file_size(_path, ec) : 0;
    // The 1 is the newline: with a limit of 100, a 90-byte file and a 10-byte line give 101 and
    // rotate. An empty or absent file is not rotated, so a single line longer than the limit is
    // still written.
    if (!ec && size > 0 && size + line.size() + 1 > _maxBytes) {
        fs::path old = _path;
        old += ".1";
        fs::rename(_path, old, ec);
        if (ec)
            return fail("cannot rotate " + _path.string() + ": " + ec.message());
    }

    // A process killed in the middle of a line leaves it without its end; this record starts
    // on a line of its own, so readers lose the broken line only.
    bool halfLine = false;
    // seekg fails on an empty file, which leaves halfLine false.
    if (std::ifstream in(_path, std::ios::binary); in && in.seekg(-1, std::ios::end)) {
        char last = '\n';
        halfLine = in.get(last) && last != '\n';
    }
    std::ofstream out(_path, std::ios::binary | std::ios::app);
    if (!out)
        return fail("cannot open " + _path.string() + ": " + std::strerror(errno));
    if (halfLine)
        out << '\n';
    out << line << '\n';
    out.flush();
    if (!out)
        return fail("cannot write " + _path.string() + ": " + std::strerror(errno));
    return line;
}

} // namespace wp
