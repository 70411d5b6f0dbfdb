#pragma once
#include "engine/render/Model.h"

#include <filesystem>
#include <optional>
#include <string>

namespace wp {

// Reads a model file (glTF 2.0, or any format assimp knows) into a Model. The node tree is kept as
// authored; every node's meshes become one Mesh coloured by their materials' base colours (or
// vertex colours) and, where the material has a base colour texture (a PNG next to the model),
// textured with it through the first texture coordinates; one texture per node, shared by every
// node that names the same file. Files without textures load as before. Files use the right-handed frame of glTF (+Y up, the asset faces +Z, its right
// is -X); the app's frame is left-handed with x to the right, so x is mirrored and triangle
// winding turned over on the way in: a model faces +z and keeps its left and right.
class ModelImporter {
public:
    // Nothing, with the reason in error, when the file is missing, unreadable or has no
    // triangles, or a texture it names is missing, damaged or outside the model's folder.
    static std::optional<Model> Load(const std::filesystem::path& file, std::string* error = nullptr);
};

} // namespace wp
