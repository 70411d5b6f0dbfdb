#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace wp {

// Key-value preferences (int, float, string) kept in one JSON file. Saving replaces the file
// atomically (temp file in the same folder, fsync, rename, fsync of the folder), so a crash leaves
// either the old or the new file, never a torn one. Opening and saving wait for background saves
// still on their way, so saves land in the order they were made.
class Preferences {
public:
    using Value = std::variant<int, float, std::string>;

    // Loads the file at path (missing: empty), after adopting a complete save that a killed run
    // left in its temp file (DurableWriter::AdoptLeftovers). A file that is no JSON object is moved
    // aside with a ".corrupt" suffix (".corrupt.2", … when an older copy is there), an error is
    // logged, and the preferences start empty. A single entry that cannot be read (wrong type,
    // unknown type) is logged and skipped, the file copied aside the same way, and every other
    // entry is kept.
    void Open(std::filesystem::path path);

    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes to disk when something changed since the last save; returns false on a write error.
    bool Save();
    // The same, with the slow half (making it durable) on the background writer (DurableWriter):
    // for saves during a frame. Write errors are still returned here; a failure of the rest is
    // logged, and the previous file stays. Pause and quit wait for it.
    bool SaveInBackground();

    const std::map<std::string, Value>& All() const { return _values; }
    const std::filesystem::path& FilePath() const { return _path; }

    // Writes values to path atomically; exposed for the crash-safety test.
    static bool WriteAtomically(const std::filesystem::path& path, const std::string& contents);

private:
    std::string Serialize() const;

    std::filesystem::path _path;
    std::map<std::string, Value> _values;
    bool _dirty { false };
};

} // namespace wp
