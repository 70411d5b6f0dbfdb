#include "engine/core/Preferences.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace wp {

namespace fs = std::filesystem;

void Preferences::Open(fs::path path)
{
    _path = std::move(path);
    _values.clear();
    _dirty = false;
    std::error_code ec;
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
    if (_values.erase(key))
        _dirty = true;
}

void Preferences::DeleteAll()
{
    _values.clear();
    _dirty = true;
}

bool Preferences::Save()
{
    if (_path.empty() || !_dirty)
        return true;
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, v] : _values) {
        if (std::holds_alternative<int>(v))
            doc[key] = { { "type", "int" }, { "value", std::get<int>(v) } };
        else if (std::holds_alternative<float>(v))
            doc[key] = { { "type", "float" }, { "value", std::get<float>(v) } };
        else
            doc[key] = { { "type", "string" }, { "value", std::get<std::string>(v) } };
    }
    if (!WriteAtomically(_path, doc.dump(1))) {
        Log::Error("Preferences could not be saved to {}", _path.string());
        return false;
    }
    _dirty = false;
    return true;
}

bool Preferences::WriteAtomically(const fs::path& path, const std::string& contents)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            ::close(fd);
            return false;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        return false;
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        return false;
    int dfd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace wp
