/*
 * Maps languages to and from their id text; parsing is exact and case-sensitive, and an unlisted
 * enum value is named "English".
 */
#include "app/data/LanguageEnum.h"

const char* LanguageEnumName(LanguageEnum language)
{
    switch (language) {
    case LanguageEnum::English:
        return "English";
    case LanguageEnum::Vietnamese:
        return "Vietnamese";
    }
    return "English";
}

std::optional<LanguageEnum> ParseLanguageEnum(std::string_view id)
{
    if (id == "English")
        return LanguageEnum::English;
    if (id == "Vietnamese")
        return LanguageEnum::Vietnamese;
    return std::nullopt;
}
