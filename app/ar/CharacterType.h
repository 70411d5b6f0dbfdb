#pragma once
#include <array>
#include <optional>
#include <string_view>

// The three AR characters; the value is what the character choice stores.
enum class CharacterType {
    Woodknocker = 0,
    Rootstomp = 1,
    Finstep = 2,
};

inline constexpr std::array<std::string_view, 3> kCharacterTypeNames { "Woodknocker", "Rootstomp", "Finstep" };

constexpr std::string_view ToString(CharacterType type)
{
    const auto i = static_cast<size_t>(type);
    return i < kCharacterTypeNames.size() ? kCharacterTypeNames[i] : std::string_view {};
}

// Exact, case-sensitive match of the whole text.
constexpr std::optional<CharacterType> ParseCharacterType(std::string_view name)
{
    for (size_t i = 0; i < kCharacterTypeNames.size(); ++i)
        if (kCharacterTypeNames[i] == name)
            return static_cast<CharacterType>(i);
    return std::nullopt;
}

// Whether a stored number names one of the characters.
constexpr bool IsCharacterType(int value) { return value >= 0 && value < static_cast<int>(kCharacterTypeNames.size()); }
