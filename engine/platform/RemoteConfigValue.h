#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace wp {

// Where a remote value came from.
enum class RemoteValueSource { Static, Default, Remote };

// One value of the remote configuration, as the remote document (or the defaults) gave it.
// Readers ask for the type they expect; a value that cannot be read as that type gives nothing.
class RemoteConfigValue {
public:
    RemoteConfigValue() = default;
    RemoteConfigValue(nlohmann::json value, RemoteValueSource source)
        : _value(std::move(value))
        , _source(source)
    {
    }

    // true/false; numbers (non-zero is true); the texts "true"/"false"/"1"/"0" (any case).
    std::optional<bool> BooleanValue() const;
    // Numbers; booleans as 1/0; texts holding a decimal number.
    std::optional<double> DoubleValue() const;
    // DoubleValue truncated toward zero and kept within the int64 range.
    std::optional<int64_t> LongValue() const;
    std::string StringValue() const;
    RemoteValueSource Source() const { return _source; }

private:
    nlohmann::json _value {};
    RemoteValueSource _source { RemoteValueSource::Static };
};

} // namespace wp
