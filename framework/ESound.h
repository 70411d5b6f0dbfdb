#pragma once
#include <array>
#include <optional>
#include <string_view>

// Ids of the app's short sounds. Each id's text is the name of its clip (the sound file without
// its extension), so the values are spelled exactly as the clips are named.
enum class ESound {
    None = 0,
    click = 1,
    end_call = 2,
    hang_up_sound = 3,
    message = 4,
    Old_phone_ringtone = 5,
    send_message = 6,
    rat_dance = 7,
    REPO_BG = 8,
    BGM_knocker = 9, // the Woodknocker dance, a sound of its own besides the background music
    rootstomp_dance = 10,
    FINSTEP_SONG = 11,
};

inline constexpr std::array<std::string_view, 12> kESoundNames {
    "None",
    "click",
    "end_call",
    "hang_up_sound",
    "message",
    "Old_phone_ringtone",
    "send_message",
    "rat_dance",
    "REPO_BG",
    "BGM_knocker",
    "rootstomp_dance",
    "FINSTEP_SONG",
};

// The id's text; empty for a value outside the enumeration.
constexpr std::string_view ToString(ESound id)
{
    const auto i = static_cast<size_t>(id);
    return i < kESoundNames.size() ? kESoundNames[i] : std::string_view {};
}

// Exact, case-sensitive match of the whole text.
constexpr std::optional<ESound> ParseESound(std::string_view name)
{
    for (size_t i = 0; i < kESoundNames.size(); ++i)
        if (kESoundNames[i] == name)
            return static_cast<ESound>(i);
    return std::nullopt;
}

constexpr bool TryParse(std::string_view name, ESound& id)
{
    auto parsed = ParseESound(name);
    if (parsed)
        id = *parsed;
    return parsed.has_value();
}
