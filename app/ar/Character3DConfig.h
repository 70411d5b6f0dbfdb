#pragma once
#include "app/ar/Character3DContent.h"
#include "engine/core/Math.h"

#include <filesystem>
#include <string>
#include <vector>

class ContentReader;

// The 3D character table (tables/Character3DConfig.json): the AR characters in panel order, each
// with its icon, model and motion files. It belongs to the AR mode and is not registered with the
// data manager.
class Character3DConfig {
public:
    const std::vector<Character3DContent>& GetConfigs() const { return _configs; }

    // Problems go to the reader (one line each); the entries that were read are kept.
    static Character3DConfig Read(ContentReader& reader);
    static constexpr const char* kFile = "Character3DConfig.json";

private:
    std::vector<Character3DContent> _configs;
};
