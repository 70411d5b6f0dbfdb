/*
 * Typed values live in a map that Open fills from a JSON file and the setters change in memory
 * only, raising _dirty. The save methods turn the whole map back into JSON and hand it to
 * DurableWriter, directly or in the background, and lower _dirty once the write is accepted. Each
 * value is stored with its type name, so an int and a float of equal value stay distinct when read
 * back. Open must run first, since without a path saving does nothing and reports success.
 */
#include "engine/core/Preferences.h"

#include "engine/core/DurableWriter.h"
#include "engine/core/Log.h"

#include <fstream>
#include <limits>
#include <optional>
#include <vector>
#include <nlohmann/json.hpp>
#include <sstream>

namespace wp {

namespace fs = std::filesystem;

namespace {

// One stored entry ({"type": ..., "value": ...}); nothing, with the reason, when it is not one.
std::optional<Preferences::Value> ReadEntry(const nlohmann::json& entry, std::string& reason)
{
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string() || !entry.contains("value")) {
        reason = "not a typed value";
        return std::nullopt;
    }
    const std::string type = entry["type"].get<std::string>();
    const auto& v = entry["value"];
    // The range is checked on the JSON number before get<int> narrows it: 3000000000 is an integer
    // but no int, so the entry is refused.
    if (type == "int" && v.is_number_integer() && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return Preferences::Value { v.get<int>() };
    // Whole numbers are accepted too: a stored 3 is read as 3.0.
    if (type == "float" && v.is_number())
        return Preferences::Value { v.get<float>() };
    if (type == "string" && v.is_string())
        return Preferences::Value { v.get<std::string>() };
    // A known type name means the value did not fit it, as in "the value is no int"; other names
    // are reported as unknown.
    reason = type == "int" || type == "float" || type == "string" ? "the value is no " + type : "unknown type " + type;
    return std::nullopt;
}

bool IsStoredDocument(const std::string& text)
{
    // With exceptions off, text that does not parse gives a discarded value, which is no object
    // either.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    return doc.is_object();
}

} // namespace

void Preferences::Open(fs::path path)
{
    // Lets a background write to this path finish first, so that the file read below is not about
    // to be replaced.
    DurableWriter::Shared().WaitFor(path);
    _path = std::move(path);
    // Values of a previously opened file must not mix with the new ones, even when the new file
    // does not exist.
    _values.clear();
    _dirty = false;
    DurableWriter::AdoptLeftovers(_path, IsStoredDocument);
    std::error_code ec;
    if (!fs::exists(_path, ec))
        return;
    std::ifstream in(_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!doc.is_object()) {
        const fs::path aside = DurableWriter::FreeAsideName(_path, ".corrupt");
        // Nothing in the file is usable, so it is moved out of the way. Single bad entries, below,
        // only lead to a copy, because the file still holds good values.
        fs::rename(_path, aside, ec);
        Log::Error("Preferences file {} cannot be read ({}); kept as {} and starting with empty preferences",
            _path.string(), doc.is_discarded() ? "not JSON" : "not an object", aside.string());
        return;
    }
    // Entry by entry: one damaged value must not cost the others (the user's record among them).
    std::vector<std::pair<std::string, std::string>> bad;
    for (auto& [key, entry] : doc.items()) {
        std::string reason;
        if (auto value = ReadEntry(entry, reason))
            _values[key] = std::move(*value);
        else
            bad.emplace_back(key, reason);
    }
    if (bad.empty())
        return;
    // The whole file is kept as it was before the next save drops the bad entries from it.
    const fs::path aside = DurableWriter::FreeAsideName(_path, ".corrupt");
    fs::copy_file(_path, aside, ec);
    for (const auto& [key, reason] : bad)
        Log::Error("Preference \"{}\" in {} cannot be read ({}); skipped, the file is kept as {}", key,
            _path.string(), reason, ec ? "(no copy: " + ec.message() + ")" : aside.string());
}

int Preferences::GetInt(const std::string& key, int fallback) const
{
    auto it = _values.find(key);
    // No conversion takes place: a key last written with SetFloat gives the fallback here, just
    // like a missing key. The other getters follow the same rule.
    if (it == _values.end() || !std::holds_alternative<int>(it->second))
        return fallback;
    return std::get<int>(it->second);
}

float Preferences::GetFloat(const std::string& key, float fallback) const
{
    auto it = _values.find(key);
    if (it == _values.end() || !std::holds_alternative<float>(it->second))
        return fallback;
    return std::get<float>(it->second);
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const
{
    auto it = _values.find(key);
    if (it == _values.end() || !std::holds_alternative<std::string>(it->second))
        return fallback;
    return std::get<std::string>(it->second);
}

void Preferences::SetInt(const std::string& key, int value)
{
    // Replaces an earlier value of any type under this key.
    _values[key] = value;
    _dirty = true;
}

void Preferences::SetFloat(const std::string& key, float value)
{
    _values[key] = value;
    _dirty = true;
}

void Preferences::SetString(const std::string& key, const std::string& value)
{
    _values[key] = value;
    _dirty = true;
}

bool Preferences::HasKey(const std::string& key) const { return _values.count(key) > 0; }

void Preferences::DeleteKey(const std::string& key)
{
    // Deleting a key that is not there leaves the store unchanged, so no save is needed.
    if (_values.erase(key))
        _dirty = true;
}

void Preferences::DeleteAll()
{
    _values.clear();
    _dirty = true;
}

std::string Preferences::Serialize() const
{
    // Starts as an object explicitly: an empty store must be written as {}, since a default json
    // value would be written as null and Open would reject it.
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, v] : _values) {
        if (std::holds_alternative<int>(v))
            doc[key] = { { "type", "int" }, { "value", std::get<int>(v) } };
        else if (std::holds_alternative<float>(v))
            doc[key] = { { "type", "float" }, { "value", std::get<float>(v) } };
        else
            doc[key] = { { "type", "string" }, { "value", std::get<std::string>(v) } };
    }
    return doc.dump(1);
}

bool Preferences::Save()
{
    // Without a path or a change there is nothing to write, which counts as success.
    if (_path.empty() || !_dirty)
        return true;
    // A background save of an earlier state must not land after this one: while one is on its
    // way, this one queues behind it instead of overtaking it (or waiting for it in the frame).
    if (!DurableWriter::Shared().Idle())
        return SaveInBackground();
    if (!WriteAtomically(_path, Serialize())) {
        Log::Error("Preferences could not be saved to {}", _path.string());
        // _dirty stays set, so the next save tries again.
        return false;
    }
    _dirty = false;
    return true;
}

bool Preferences::SaveInBackground()
{
    if (_path.empty() || !_dirty)
        return true;
    std::string error;
    // Serialize makes a finished string here, on the caller's thread, so later setter calls do not
    // alter what is being written.
    if (!DurableWriter::Shared().WriteInBackground(_path, Serialize(), &error)) {
        Log::Error("Preferences could not be saved to {} ({})", _path.string(), error);
        return false;
    }
    _dirty = false;
    return true;
}

bool Preferences::WriteAtomically(const fs::path& path, const std::string& contents)
{
    return DurableWriter::WriteNow(path, contents);
}

} // namespace wp
