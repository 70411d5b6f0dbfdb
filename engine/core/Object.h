#pragma once
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wp {

class Component;
class Runtime;
class Scene;

// A named node of the scene hierarchy: active flag, transform, children and components.
// Objects are owned by their parent (or their scene for roots); hold raw pointers only for as long
// as the object lives, and weak references (Weak()) across frames.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object(Runtime& runtime, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // Taking the transform for writing counts as a change (see SubtreeChanged).
    Transform& GetTransform()
    {
        ++*_changes;
        if (!_subtreeChanged)
            MarkSubtreeChanged();
        return _transform;
    }
    const Transform& GetTransform() const { return _transform; }
    // Replaces the transform, counting it as a change only when a field differs: the layout pass
    // writes the same places every frame.
    void SetTransform(const Transform& transform)
    {
        if (!(transform == _transform))
            GetTransform() = transform;
    }

    Object* Parent() const { return _parent; }
    // Moves this object under parent (nullptr: a root of its scene), as the last child.
    void SetParent(Object* parent);
    const std::vector<std::shared_ptr<Object>>& Children() const { return _children; }
    Object* Child(size_t index) const { return index < _children.size() ? _children[index].get() : nullptr; }
    // Direct child by name (first match).
    Object* FindChild(std::string_view name) const;
    // Descendant by "a/b/c" path of direct children.
    Object* Find(std::string_view path) const;
    // First descendant with that name, depth first, in child order.
    Object* FindDescendant(std::string_view name) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    std::string Path() const;

    Scene* GetScene() const { return _scene; }
    Runtime& GetRuntime() const { return _runtime; }
    bool IsDestroyed() const { return _destroyed; }
    std::weak_ptr<Object> Weak() { return weak_from_this(); }

    // A change mark for a cache built from a subtree (the UI's touch index): set on this object
    // and on every ancestor when its transform is taken for writing, or when its activity,
    // children, their order, its components or their switches change. The cache clears the
    // marks of what it walked when it rebuilds; the marks serve that one cache. New objects
    // start marked.
    bool SubtreeChanged() const { return _subtreeChanged; }
    void MarkSubtreeChanged();
    void ClearSubtreeChanged() const { _subtreeChanged = false; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args)
    {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    template <typename T>
    T* GetComponent() const
    {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }

    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !ActiveInHierarchy())
            return nullptr;
        if (auto* t = GetComponent<T>())
            return t;
        for (auto& child : _children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }

    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const
    {
        if (!includeInactive && !ActiveInHierarchy())
            return;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        for (auto& child : _children)
            child->GetComponentsInChildren<T>(out, includeInactive);
    }

    const std::vector<std::shared_ptr<Component>>& Components() const { return _components; }

private:
    friend class Runtime;
    friend class Scene;

    void Attach(std::shared_ptr<Component> component);
    void DetachFromParent();
    void SetSceneRecursive(Scene* scene);
    // Recomputes the cached hierarchy state of this subtree.
    void RefreshActiveInHierarchy();

    Runtime& _runtime;
    std::string _name;
    bool _activeSelf { true };
    bool _activeInHierarchy { true };
    bool _destroyed { false };
    bool _wasActive { false }; // was active in the hierarchy at some point
    mutable bool _subtreeChanged { true };
    uint64_t* _changes; // the runtime's count of changes (Runtime::ObjectChanges)
    Transform _transform {};
    Object* _parent { nullptr };
    Scene* _scene { nullptr };
    std::vector<std::shared_ptr<Object>> _children;
    std::vector<std::shared_ptr<Component>> _components;
};

} // namespace wp
