/*
 * Reads the JSON tables of one content folder and answers whether a named picture, sound or clip
 * exists in it. A table that cannot be used adds a line to the error list and gives the caller
 * nothing, so a load can go on and gather further problems. The file checks only answer yes or no;
 * wording the error is left to the caller.
 */
#include "app/data/ContentReader.h"

#include "engine/platform/FileStore.h"

#include <fmt/format.h>

ContentReader::ContentReader(std::filesystem::path contentDir)
    : _contentDir(std::move(contentDir))
{
}

std::string ContentReader::TablePath(const std::string& fileName) const
{
    return (_contentDir / "tables" / fileName).string();
}

bool ContentReader::HasTable(const std::string& fileName) const
{
    return wp::FileStore::IsFile(_contentDir / "tables" / fileName);
}

std::optional<nlohmann::json> ContentReader::ReadTable(const std::string& fileName)
{
    const std::string path = TablePath(fileName);
    auto text = wp::FileStore::Read(_contentDir / "tables" / fileName);
    if (!text) {
        AddError(fmt::format("{}: the table file is missing", path));
        return std::nullopt;
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        AddError(fmt::format("{}: not valid JSON ({})", path, e.what()));
        return std::nullopt;
    }
    // Fields are looked up by name, so a valid JSON list such as [1, 2] is refused here.
    if (!json.is_object()) {
        AddError(fmt::format("{}: the table must be a JSON object of its fields", path));
        return std::nullopt;
    }
    return json;
}

bool ContentReader::IsPlainFileName(const std::string& name)
{
    // Two dots are refused anywhere in the name: "a..b.png" fails, "a.b.png" passes.
    if (name.empty() || name == "." || name.find("..") != std::string::npos)
        return false;
    // Read as unsigned, the bytes of non-ASCII UTF-8 letters stay at 0x80 or above; as negative
    // chars they would count as control characters.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool ContentReader::HasPicture(const std::string& name) const
{
    // The form is checked before the path is joined, so "../x.png" is never looked up outside
    // pictures/.
    return IsPlainFileName(name) && wp::FileStore::IsFile(_contentDir / "pictures" / name);
}

bool ContentReader::HasSound(const std::string& name) const
{
    return IsPlainFileName(name) && wp::FileStore::IsFile(_contentDir / "sounds" / name);
}

bool ContentReader::HasShippedClip(const std::string& name) const
{
    return IsPlainFileName(name) && wp::FileStore::IsFile(_contentDir / "videos" / name);
}
