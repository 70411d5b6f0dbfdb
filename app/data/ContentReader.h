#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Reads the content folder's tables and collects every problem as one clear line naming the file,
// the record and the field. Table readers of any subsystem use it (with ContentRecord) so that
// bad content is reported the same way everywhere and the app refuses to start on it.
//
// Content folder layout: tables/<Table>.json, pictures/, sounds/, videos/ (shipped clips).
class ContentReader {
public:
    explicit ContentReader(std::filesystem::path contentDir);

    const std::filesystem::path& ContentDir() const { return _contentDir; }

    // The JSON object of tables/<fileName>; nothing (and an error) when the file is missing, is
    // not JSON or is not an object.
    std::optional<nlohmann::json> ReadTable(const std::string& fileName);
    bool HasTable(const std::string& fileName) const;
    // "<content>/tables/<fileName>", as errors name it.
    std::string TablePath(const std::string& fileName) const;

    // A file name with no folder part: not empty, no "/" or "\", no "..", no control characters.
    static bool IsPlainFileName(const std::string& name);
    bool HasPicture(const std::string& name) const;
    bool HasSound(const std::string& name) const;
    bool HasShippedClip(const std::string& name) const;

    void AddError(std::string error) { _errors.push_back(std::move(error)); }
    const std::vector<std::string>& Errors() const { return _errors; }

private:
    std::filesystem::path _contentDir;
    std::vector<std::string> _errors;
};
