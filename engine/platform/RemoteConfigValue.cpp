/*
 * Reads one JSON value as a boolean, number, integer or text, converting between kinds where it
 * can. LongValue builds on DoubleValue for everything but JSON integers, and texts reach both
 * through ParseNumber, which accepts a text only as a whole.
 */
#include "engine/platform/RemoteConfigValue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace wp {

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::optional<double> ParseNumber(const std::string& text)
{
    // strtod skips leading whitespace by itself, so such texts are refused first. The end check
    // below then refuses "12px", and the finite check refuses "inf" and "1e999".
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<bool> RemoteConfigValue::BooleanValue() const
{
    if (_value.is_boolean())
        return _value.get<bool>();
    if (_value.is_number())
        return _value.get<double>() != 0;
    if (_value.is_string()) {
        const std::string s = Lower(_value.get<std::string>());
        if (s == "true" || s == "1")
            return true;
        if (s == "false" || s == "0")
            return false;
    }
    return std::nullopt;
}

std::optional<double> RemoteConfigValue::DoubleValue() const
{
    if (_value.is_number())
        return _value.get<double>();
    if (_value.is_boolean())
        return _value.get<bool>() ? 1.0 : 0.0;
    if (_value.is_string())
        return ParseNumber(_value.get<std::string>());
    return std::nullopt;
}

std::optional<int64_t> RemoteConfigValue::LongValue() const
{
    // Integers bypass the double, which cannot hold every value above 2^53: 9007199254740993 would
    // come back as 9007199254740992. Unsigned values beyond the int64 maximum are capped to it.
    if (_value.is_number_integer())
        return _value.is_number_unsigned()
            ? static_cast<int64_t>(std::min<uint64_t>(_value.get<uint64_t>(), std::numeric_limits<int64_t>::max()))
            : _value.get<int64_t>();
    auto d = DoubleValue();
    if (!d)
        return std::nullopt;
    // Converting an out-of-range double is undefined; a huge remote number means "as long as possible".
    constexpr double lo = static_cast<double>(std::numeric_limits<int64_t>::min());
    // As a double the int64 maximum rounds up to 2^63, which is itself out of range, hence >=
    // below.
    constexpr double hi = static_cast<double>(std::numeric_limits<int64_t>::max());
    if (*d <= lo)
        return std::numeric_limits<int64_t>::min();
    if (*d >= hi)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::trunc(*d));
}

std::string RemoteConfigValue::StringValue() const
{
    if (_value.is_string())
        return _value.get<std::string>();
    if (_value.is_null())
        return {};
    // dump would put quotes round a text, so texts are returned above; here true gives "true" and
    // 5 gives "5".
    return _value.dump();
}

} // namespace wp
