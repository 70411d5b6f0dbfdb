#pragma once
#include "engine/core/Expected.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace wp {

// An append-only log of JSON records, one compact object per line. Each record is written and
// flushed on its own, so a crash loses at most the line being written, and a torn last line never
// hides the ones before it. When the file would pass maxBytes it is moved to "<name>.1" (replacing
// an older one) and a new file is begun, so the log cannot fill the disk over months of use.
class JsonLinesFile {
public:
    static constexpr uintmax_t DefaultMaxBytes = 4 * 1024 * 1024;

    explicit JsonLinesFile(std::filesystem::path path, uintmax_t maxBytes = DefaultMaxBytes);

    // Text that is not valid UTF-8 is written with replacement characters rather than refused.
    // The line as written (without the newline), or why it was not.
    Expected<std::string> Append(const nlohmann::ordered_json& record);

    const std::filesystem::path& FilePath() const { return _path; }

private:
    std::filesystem::path _path;
    uintmax_t _maxBytes;
};

} // namespace wp
