#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace wp {

// Draws a mesh at its object's world placement (the hierarchy's position, rotation and scale),
// lit by the scene's directional light. `color` multiplies the vertex colours; its alpha below 1
// blends the mesh with what lies behind it.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Mesh> m, Color c = {}) : mesh(std::move(m)), color(c) { }

    std::shared_ptr<Mesh> mesh;
    Color color {};
};

} // namespace wp
