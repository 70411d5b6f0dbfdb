/*
 * Keeps knob values and observers in two maps by key. Set refuses unknown keys, stores the value
 * and then calls the key's observers in the order they were added, before it returns. The typed
 * getters go through Get and check the type they find, because Set accepts a value of any JSON
 * type.
 */
#include "engine/platform/Knobs.h"

#include <array>
#include <set>

namespace wp {

bool Knobs::IsKnownKey(const std::string& key)
{
    static const std::set<std::string> fixed = {
        "camera.permission", "camera.answer", "camera.answer_delay", "camera.devices", "camera.rotation",
        "camera.mirrored", "internet", "ads.rewarded.earn", "ads.autoclose_seconds", "review.result",
        "gallery.result", "http.offline", "time_scale", "notification.answer",
    };
    if (fixed.count(key))
        return true;
    static const std::array<const char*, 8> formats = { "interstitial", "rewarded", "banner", "mrec", "native", "app_open",
        "direct_interstitial", "direct_banner" };
    static const std::array<const char*, 3> fields = { "fill", "load_seconds", "image_height" };
    // Gives 8 × 3 = 24 further keys, such as "ads.banner.fill".
    for (auto* f : formats)
        for (auto* field : fields)
            if (key == std::string("ads.") + f + "." + field)
                return true;
    return false;
}

std::string Knobs::Set(const std::string& key, const nlohmann::json& value)
{
    if (!IsKnownKey(key))
        return "unknown knob: " + key;
    // Stored before the observers run, so one that calls Get sees the new value. Setting an equal
    // value again still notifies.
    _values[key] = value;
    auto it = _observers.find(key);
    if (it != _observers.end())
        for (auto& o : it->second)
            o(value);
    return {};
}

nlohmann::json Knobs::Get(const std::string& key, const nlohmann::json& fallback) const
{
    auto it = _values.find(key);
    return it == _values.end() ? fallback : it->second;
}

bool Knobs::GetBool(const std::string& key, bool fallback) const
{
    auto v = Get(key);
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0;
    // Any other string is false, not the fallback.
    if (v.is_string())
        return v.get<std::string>() == "true" || v.get<std::string>() == "1";
    return fallback;
}

double Knobs::GetNumber(const std::string& key, double fallback) const
{
    auto v = Get(key);
    if (v.is_number())
        return v.get<double>();
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    // Strings are not parsed, so "2" ends here too, as does the null that Get returns for a
    // missing key.
    return fallback;
}

std::string Knobs::GetString(const std::string& key, const std::string& fallback) const
{
    auto v = Get(key);
    return v.is_string() ? v.get<std::string>() : fallback;
}

void Knobs::OnChange(const std::string& key, std::function<void(const nlohmann::json&)> observer)
{
    // Observers cannot be removed, so one that may outlive what it uses has to check for itself,
    // as KnobReachability does with a weak_ptr.
    _observers[key].push_back(std::move(observer));
}

} // namespace wp
