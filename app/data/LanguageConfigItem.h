#pragma once
#include "app/data/LanguageEnum.h"

#include <string>

// One language the user can choose.
class LanguageConfigItem {
public:
    int Index { 0 };
    // The flag picture, by file name in the content's pictures folder.
    std::string Icon {};
    // Display name, also the name the localisation service knows the language by.
    std::string Language {};
    LanguageEnum Type { LanguageEnum::English };
};
