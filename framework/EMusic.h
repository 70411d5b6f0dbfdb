#pragma once
#include <array>
#include <optional>
#include <string_view>

// Ids of the app's music. Each id's text is the name of its clip (the sound file without its
// extension).
enum class EMusic {
    None = 0,
    BGM_knocker = 1,
};

inline constexpr std::array<std::string_view, 2> kEMusicNames {
    "None",
    "BGM_knocker",
};

// The id's text; empty for a value outside the enumeration.
constexpr std::string_view ToString(EMusic id)
{
    const auto i = static_cast<size_t>(id);
    return i < kEMusicNames.size() ? kEMusicNames[i] : std::string_view {};
}

// Exact, case-sensitive match of the whole text.
constexpr std::optional<EMusic> ParseEMusic(std::string_view name)
{
    for (size_t i = 0; i < kEMusicNames.size(); ++i)
        if (kEMusicNames[i] == name)
            return static_cast<EMusic>(i);
    return std::nullopt;
}

constexpr bool TryParse(std::string_view name, EMusic& id)
{
    auto parsed = ParseEMusic(name);
    if (parsed)
        id = *parsed;
    return parsed.has_value();
}
