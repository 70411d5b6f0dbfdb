/*
 * Looks for stored files that would not read back and says why. A file is judged by its name
 * first, since leftovers of a failed load or save need no parsing, and then by its contents
 * according to the extension. Other extensions pass on their name alone.
 */
#include "tests/support/StoredFiles.h"

#include "app/data/Base64.h"
#include "tests/support/Command.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace wp::test {

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string PrefsProblem(const nlohmann::json& doc)
{
    for (auto& [key, entry] : doc.items()) {
        // Tested before the entry's shape, so that a preference set aside is reported as such
        // whatever it holds.
        if (key.find(".unreadable") != std::string::npos)
            return "preference " + key + " was set aside as unreadable";
        if (!entry.is_object() || !entry.contains("type") || !entry.contains("value"))
            return "preference " + key + " has no type and value";
    }
    if (doc.contains("UserData")) {
        // The loop above has already made sure that the entry has a "value".
        const auto& value = doc["UserData"]["value"];
        auto user = value.is_string() ? Base64::Decode(value.get<std::string>()) : std::nullopt;
        // With exceptions off, a failed parse gives a discarded value, which is no object, so one
        // test covers both broken JSON and JSON of another kind.
        if (!user || !nlohmann::json::parse(*user, nullptr, false).is_object())
            return "the user record does not decode";
    }
    return {};
}

} // namespace

std::string UnreadableReason(const fs::path& file)
{
    const std::string name = file.filename().string();
    if (name.find(".unreadable") != std::string::npos || name.find(".corrupt") != std::string::npos)
        return "set aside as unreadable";
    if (name.find(".tmp") != std::string::npos)
        return "a half-done save left behind";
    const std::string ext = file.extension().string();
    if (ext == ".json") {
        // An empty file fails here too, as empty text is not JSON.
        auto doc = nlohmann::json::parse(ReadText(file), nullptr, false);
        if (doc.is_discarded())
            return "not JSON";
        if (name == "prefs.json")
            return PrefsProblem(doc);
    } else if (ext == ".jsonl") {
        std::istringstream lines(ReadText(file));
        int n = 0;
        for (std::string line; std::getline(lines, line);) {
            // Blank lines are accepted but still counted, so the reported number matches the line
            // in the file.
            ++n;
            if (!line.empty() && nlohmann::json::parse(line, nullptr, false).is_discarded())
                return "line " + std::to_string(n) + " is not JSON";
        }
    } else if (ext == ".mp4") {
        auto probe = RunCommand({ "ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file.string() });
        // At this log level ffprobe prints errors only, so any error output counts even when it
        // exits with 0.
        if (probe.exitCode != 0 || !probe.errors.empty())
            return "ffprobe cannot read it: " + probe.errors;
    }
    return {};
}

StoredFilesCheck CheckStoredFiles(const fs::path& folder)
{
    StoredFilesCheck result;
    std::error_code ec;
    // A missing folder gives no problems and a count of 0, so a caller that expects files has to
    // look at the count as well.
    if (!fs::is_directory(folder, ec))
        return result;
    // The error code keeps the walk from throwing; an error while moving on ends it with the
    // results so far.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        ++result.checked;
        if (std::string why = UnreadableReason(it->path()); !why.empty())
            result.problems.emplace_back(fs::relative(it->path(), folder).string(), why);
    }
    return result;
}

} // namespace wp::test
