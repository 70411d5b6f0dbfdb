#pragma once
#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace wp {

class Object;

// One node of an imported model: a named part placed relative to its parent (the app's frame and
// Euler convention), with the triangles of that part in its own frame, if it has any.
struct ModelNode {
    std::string name {};
    Vec3 position {};
    Vec3 eulerAngles {};
    Vec3 scale { 1, 1, 1 };
    std::shared_ptr<Mesh> mesh {};
    std::vector<ModelNode> children {};
};

// A model as a tree of parts (see ModelImporter). Instantiating it makes one object per node,
// named after it, so an animator can address the parts by path ("Body/Head").
struct Model {
    ModelNode root {};

    int TriangleCount() const;
    // Objects for every node under parent; meshes are shared with the model, not copied.
    Object* Instantiate(Object* parent) const;
};

} // namespace wp
