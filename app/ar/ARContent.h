#pragma once
#include "app/ar/ARSceneConfig.h"
#include "app/ar/Character3DConfig.h"
#include "engine/render/Animator.h"
#include "engine/render/Model.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Everything the AR mode reads from the content folder, loaded once when the home scene is built
// and offered as a runtime service: the scene settings, the 3D character table, and each
// character's model and animator states. A character whose files cannot be used is left out with
// an error line (the registry then logs "Character not found" when it is chosen).
struct ARContent {
    ARSceneConfig Scene {};
    std::shared_ptr<const Character3DConfig> Characters { std::make_shared<Character3DConfig>() };

    struct Character {
        wp::Model model {};
        std::vector<wp::AnimationState> states {};
    };
    std::map<CharacterType, Character> Models {};

    static std::shared_ptr<ARContent> Load(const std::filesystem::path& contentDir);
};
