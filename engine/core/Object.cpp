/*
 * Moves nodes between owning lists and keeps three derived states in step: the cached active flag,
 * the scene pointer and the change marks. A node sits in its parent's child list or, as a root, in
 * its scene's root list; the methods that search or reorder siblings pick that list first.
 * Activity changes refresh the whole subtree before the runtime is told.
 */
#include "engine/core/Object.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace wp {

Object::Object(Runtime& runtime, std::string name) : _runtime(runtime), _name(std::move(name)), _changes(&runtime._objectChanges) { }

Object::~Object() = default;

void Object::RefreshActiveInHierarchy()
{
    // Relies on the parent's cached flag being current, so the refresh runs from the top down.
    _activeInHierarchy = _activeSelf && (!_parent || _parent->_activeInHierarchy);
    for (auto& c : _children)
        c->RefreshActiveInHierarchy();
}

void Object::MarkSubtreeChanged()
{
    // An ancestor already marked has its own ancestors marked: the climb stops there.
    ++*_changes;
    _subtreeChanged = true;
    for (Object* p = _parent; p && !p->_subtreeChanged; p = p->_parent)
        p->_subtreeChanged = true;
}

void Object::SetActive(bool active)
{
    if (_activeSelf == active)
        return;
    MarkSubtreeChanged();
    bool before = ActiveInHierarchy();
    _activeSelf = active;
    RefreshActiveInHierarchy();
    bool after = ActiveInHierarchy();
    // An object switched on under an inactive parent stays inactive in the hierarchy, so the
    // runtime hears nothing.
    if (before != after)
        _runtime.OnHierarchyActiveChanged(this, after);
}

void Object::SetParent(Object* parent)
{
    // A null parent is no change for a root that has a scene, but an object without one goes on,
    // to be placed in the active scene.
    if (parent == _parent && (parent || _scene))
        return;
    for (Object* p = parent; p; p = p->_parent)
        if (p == this)
            return; // would make a cycle
    bool before = ActiveInHierarchy();
    // Detaching erases the owning pointer from the old list; this one keeps the object alive until
    // the new list holds it.
    auto self = shared_from_this();
    DetachFromParent();
    _parent = parent;
    // Marks the new ancestors, so it must follow the assignment of _parent. DetachFromParent has
    // marked the old ones.
    MarkSubtreeChanged();
    if (parent) {
        parent->_children.push_back(self);
        SetSceneRecursive(parent->_scene);
    } else {
        Scene* scene = _scene ? _scene : _runtime.ActiveScene();
        if (scene)
            scene->_roots.push_back(self);
        SetSceneRecursive(scene);
    }
    RefreshActiveInHierarchy();
    bool after = ActiveInHierarchy();
    if (before != after)
        _runtime.OnHierarchyActiveChanged(this, after);
}

void Object::DetachFromParent()
{
    // With neither parent nor scene there is no owning list; the object's own _children then
    // stands for "none", here and in the sibling methods.
    auto& list = _parent ? _parent->_children : (_scene ? _scene->_roots : _children);
    if (&list == &_children)
        return;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it != list.end())
        list.erase(it);
    if (_parent)
        _parent->MarkSubtreeChanged();
    _parent = nullptr;
}

void Object::SetSceneRecursive(Scene* scene)
{
    _scene = scene;
    for (auto& c : _children)
        c->SetSceneRecursive(scene);
}

Object* Object::FindChild(std::string_view name) const
{
    for (auto& c : _children)
        if (c->_name == name)
            return c.get();
    return nullptr;
}

Object* Object::Find(std::string_view path) const
{
    const Object* o = this;
    size_t start = 0;
    // Empty parts are skipped, so "/a//b" finds the same object as "a/b", and an empty path gives
    // this object itself.
    while (o && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!part.empty())
            o = o->FindChild(part);
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return const_cast<Object*>(o);
}

Object* Object::FindDescendant(std::string_view name) const
{
    for (auto& c : _children) {
        if (c->_name == name)
            return c.get();
        // A child's whole subtree is searched before the next sibling, so a deep match under the
        // first child wins over the second child itself.
        if (auto* d = c->FindDescendant(name))
            return d;
    }
    return nullptr;
}

int Object::SiblingIndex() const
{
    const auto& list = _parent ? _parent->_children : (_scene ? _scene->_roots : _children);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

void Object::SetSiblingIndex(int index)
{
    auto& list = _parent ? _parent->_children : (_scene ? _scene->_roots : _children);
    if (&list == &_children)
        return;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it == list.end())
        return;
    // A copy, since erasing drops the list's own reference and invalidates the iterator.
    auto self = *it;
    list.erase(it);
    if (_parent)
        _parent->MarkSubtreeChanged();
    // The index counts positions after the removal: in A, B, C, moving A to 1 leaves B, C and
    // gives B, A, C.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, self);
}

void Object::SetAsLastSibling()
{
    const auto& list = _parent ? _parent->_children : (_scene ? _scene->_roots : _children);
    // One past the last valid position; SetSiblingIndex clamps it to the end.
    SetSiblingIndex(static_cast<int>(list.size()));
}

std::string Object::Path() const
{
    std::string p = _name;
    for (const Object* o = _parent; o; o = o->_parent)
        p = o->_name + "/" + p;
    return p;
}

void Object::Attach(std::shared_ptr<Component> component)
{
    // Set before the runtime is told, so OnAttached receives a component that knows its object.
    component->_object = this;
    MarkSubtreeChanged();
    Component* raw = component.get();
    _components.push_back(std::move(component));
    _runtime.OnAttached(raw);
}

} // namespace wp
