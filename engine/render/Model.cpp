/*
 * Walks a model's node tree recursively, either to add up triangles or to create a matching tree
 * of objects. A mesh used by several nodes counts once per node.
 */
#include "engine/render/Model.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"

namespace wp {

namespace {
    int Count(const ModelNode& node)
    {
        int n = node.mesh ? node.mesh->TriangleCount() : 0;
        for (const auto& child : node.children)
            n += Count(child);
        return n;
    }

    Object* Make(Runtime& runtime, const ModelNode& node, Object* parent)
    {
        Object* o = runtime.CreateObject(node.name, parent);
        Transform& t = o->GetTransform();
        t.localPosition = node.position;
        t.localEulerAngles = node.eulerAngles;
        t.localScale = node.scale;
        // Nodes without a mesh still become objects, because they carry the placement their
        // children are relative to.
        if (node.mesh)
            o->AddComponent<MeshRenderer>(node.mesh);
        for (const auto& child : node.children)
            Make(runtime, child, o);
        return o;
    }
}

int Model::TriangleCount() const { return Count(root); }

Object* Model::Instantiate(Object* parent) const
{
    // Without a parent there is no object to take the runtime from, so the current one is used.
    Runtime& runtime = parent ? parent->GetRuntime() : Runtime::Current();
    return Make(runtime, root, parent);
}

} // namespace wp
