#pragma once
#include "engine/render/Animator.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wp {

// The states of an Animator as a JSON file that ships beside a model:
//   {"states": [{"name": "Idle", "duration": 0, "next": "", "blendSeconds": 0.2,
//                "tracks": [{"part": "Body/Head", "property": "Rotation", "amplitude": [x, y, z],
//                            "frequency": 1, "phase": 0, "offset": [x, y, z], "rate": [x, y, z]}]}]}
// "property" is "Position", "Rotation" or "Scale"; members other than "name", "part" and
// "property" may be left out (they keep AnimationTrack's and AnimationState's defaults).
class MotionFile {
public:
    // Nothing, with the reason in error, for a missing or malformed file or one without states.
    static std::optional<std::vector<AnimationState>> Load(const std::filesystem::path& file, std::string* error = nullptr);
    static std::optional<std::vector<AnimationState>> Parse(const std::string& text, std::string* error = nullptr);
};

} // namespace wp
