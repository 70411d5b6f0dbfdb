#pragma once
#include "app/ar/CharacterType.h"

#include <string>

class CharacterDanceController;

// One AR character entry: who it is, its icon in the selection panel, and (in the character
// registry's list) the controller of its instance in the AR root. The table's entries also name
// the model and motion files the instance is built from.
struct Character3DContent {
    ::CharacterType CharacterType { ::CharacterType::Woodknocker };
    std::string Icon {};
    ::CharacterDanceController* CharacterDanceController { nullptr };
    std::string Model {};  // models/<name>: glTF
    std::string Motion {}; // models/<name>: the animator's states (MotionFile)
};
