#pragma once
#include <optional>
#include <string>
#include <string_view>

enum class LanguageEnum {
    English = 0,
    Vietnamese = 1,
};

// The id text of a language ("English"), as content tables write it.
const char* LanguageEnumName(LanguageEnum language);
std::optional<LanguageEnum> ParseLanguageEnum(std::string_view id);
