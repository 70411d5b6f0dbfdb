/*
 * Keeps typed values in a map and stores them as one JSON object, in which each key holds a type
 * name and a value. The setters touch only memory and mark the map dirty; both save methods do
 * nothing while it is unmarked and clear the mark only once the writer has taken the text. Reading
 * is all or nothing: one bad entry rejects the whole file.
 */
#include "engine/core/Preferences.h"

#include "engine/core/DurableWriter.h"
#include "engine/core/Log.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace wp {

namespace fs = std::filesystem;

void Preferences::Open(fs::path path)
{
    // A background save of this file may still be on its way, and reading before it lands would
    // bring back older values.
    DurableWriter::Shared().WaitFor(path);
    _path = std::move(path);
    _values.clear();
    _dirty = false;
    std::error_code ec;
    // With an error code, exists does not throw; a failed check counts as a missing file.
    if (!fs::exists(_path, ec))
        return;
    std::ifstream in(_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        auto doc = nlohmann::json::parse(ss.str());
        if (!doc.is_object())
            throw std::runtime_error("not an object");
        for (auto& [key, entry] : doc.items()) {
            // at and get throw on a missing field or a wrong type, which leads to the handler
            // below.
            const std::string type = entry.at("type").get<std::string>();
            const auto& v = entry.at("value");
            if (type == "int")
                _values[key] = v.get<int>();
            else if (type == "float")
                _values[key] = v.get<float>();
            else if (type == "string")
                _values[key] = v.get<std::string>();
            else
                throw std::runtime_error("unknown type " + type);
        }
    } catch (const std::exception& e) {
        // Entries read before the failure go too, so a partly read file does not pass for a
        // complete one.
        _values.clear();
        fs::path aside = _path;
        aside += ".corrupt";
        fs::rename(_path, aside, ec);
        Log::Error("Preferences file {} cannot be read ({}); kept as {} and starting with empty preferences",
            _path.string(), e.what(), aside.string());
    }
}

int Preferences::GetInt(const std::string& key, int fallback) const
{
    auto it = _values.find(key);
    // Types are not converted: a key stored as float 2.0 gives the fallback here.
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
    // Replaces a value of another type too, after which that type's getter returns its fallback.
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
    // erase returns the number of removed keys, so deleting an unknown key causes no write.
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
    // Starts as an explicit object: a default json value is null, which Open would reject when
    // there are no keys.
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
    // Having nothing to write counts as success, and so does having no path yet.
    if (_path.empty() || !_dirty)
        return true;
    // A background save of an earlier state must not land after this one: while one is on its
    // way, this one queues behind it instead of overtaking it (or waiting for it in the frame).
    if (!DurableWriter::Shared().Idle())
        return SaveInBackground();
    if (!WriteAtomically(_path, Serialize())) {
        Log::Error("Preferences could not be saved to {}", _path.string());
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
    // The text is built during this call, so a later change marks the map dirty again and goes
    // into the next save.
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
