#pragma once
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wp {

// What the scripted phone does: camera answers, reachability, ad fill, ... (AUTOMATION.md "Knobs").
// Every documented key is accepted even when no service reads it yet; unknown keys are refused.
class Knobs {
public:
    static bool IsKnownKey(const std::string& key);
    // Returns an error message, or empty on success.
    std::string Set(const std::string& key, const nlohmann::json& value);
    bool Has(const std::string& key) const { return _values.count(key) > 0; }
    nlohmann::json Get(const std::string& key, const nlohmann::json& fallback = nullptr) const;
    bool GetBool(const std::string& key, bool fallback) const;
    double GetNumber(const std::string& key, double fallback) const;
    std::string GetString(const std::string& key, const std::string& fallback) const;
    // Called after every change of the key (also for values set before the observer was added:
    // call Get yourself at start).
    void OnChange(const std::string& key, std::function<void(const nlohmann::json&)> observer);

private:
    std::map<std::string, nlohmann::json> _values;
    std::map<std::string, std::vector<std::function<void(const nlohmann::json&)>>> _observers;
};

} // namespace wp
