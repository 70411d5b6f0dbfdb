#include "engine/ui/UiHitIndex.h"

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiCast.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <iterator>
#include <limits>
#include <typeinfo>

namespace wp {

namespace {
    // What a component is to a touch, found once per component type: a build asks every
    // component of every element, and one look-up beats three casts.
    struct TouchRoles {
        CanvasGroup* group { nullptr };
        Graphic* graphic { nullptr };
        bool mask { false };
    };
    TouchRoles RolesOf(Component* c)
    {
        struct Offsets {
            std::ptrdiff_t group { kUiNoOffset }, graphic { kUiNoOffset };
            bool mask { false };
        };
        const Offsets found = UiTypeCached<TouchRoles, Offsets>(c, [](Component* c) {
            return Offsets { UiOffsetOf<CanvasGroup>(c), UiOffsetOf<Graphic>(c), dynamic_cast<RectMask*>(c) != nullptr };
        });
        return { UiAt<CanvasGroup>(c, found.group), UiAt<Graphic>(c, found.graphic), found.mask };
    }

    // What an element is to a touch, from its enabled components: its graphic (the first one) and
    // whether it masks its subtree. False when a click-through group hides the element and its
    // subtree from touches.
    bool ElementRoles(const Object& o, Graphic*& graphic, bool& mask)
    {
        graphic = nullptr;
        mask = false;
        for (auto& c : o.Components()) {
            Component* comp = c.get();
            if (!comp->Enabled())
                continue;
            const TouchRoles roles = RolesOf(comp);
            if (roles.group) {
                if (!roles.group->BlocksRaycasts())
                    return false;
            } else if (!graphic && roles.graphic) {
                graphic = roles.graphic;
            } else if (roles.mask) {
                mask = true;
            }
        }
        return true;
    }
}

void UiHitIndex::Collect(const Object& o, const UiFrame& f, Bounds clip, std::vector<Entry>& out)
{
    // What lies under a click-through group is not walked and so keeps its change marks:
    // nothing there matters until the group's element changes.
    o.ClearSubtreeChanged();
    Graphic* graphic;
    bool mask;
    if (!ElementRoles(o, graphic, mask))
        return;
    if (mask)
        clip = Clipped(clip, f);
    // Front to back: later children first, then the element itself. Inactive children are not
    // walked either; activating one marks its parent.
    const auto& children = o.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const Object& child = **it;
        if (child.ActiveSelf() && !child.IsDestroyed())
            Collect(child, RectTransformUtility::ChildFrame(f, child), clip, out);
    }
    if (graphic && graphic->RaycastTarget())
        AddEntry(o, f, clip, out);
}

void UiHitIndex::AddEntry(const Object& o, const UiFrame& f, Bounds clip, std::vector<Entry>& out)
{
    // An element scaled to nothing takes no touch (UiRectContains).
    if (f.toCanvas.Determinant() == 0)
        return;
    const Rect& r = f.localRect;
    out.push_back({ f.toCanvas.Inverse(), { r.x, r.y, r.x + r.w, r.y + r.h }, clip, const_cast<Object*>(&o) });
}

UiHitIndex::Bounds UiHitIndex::Clipped(Bounds clip, const UiFrame& f)
{
    // The bounds and edges a touch is tested against (Rect::Contains); under nested masks the
    // lower edges are the largest, the upper ones the smallest.
    const Rect b = f.Bounds();
    return { std::max(clip.x0, b.x), std::max(clip.y0, b.y), std::min(clip.x1, b.x + b.w), std::min(clip.y1, b.y + b.h) };
}

Object* UiHitIndex::Find(const std::vector<Entry>& entries, Vec2 p)
{
    // The same sums and comparisons as UiRectContains and Rect::Contains, so a touch on an edge
    // lands where a walk of the tree would put it.
    for (const Entry& e : entries) {
        const Vec2 q = e.toElement.Apply(p);
        if (q.x >= e.rect.x0 && q.x <= e.rect.x1 && q.y >= e.rect.y0 && q.y <= e.rect.y1 && p.x >= e.clip.x0 && p.x <= e.clip.x1
            && p.y >= e.clip.y0 && p.y <= e.clip.y1)
            return e.object;
    }
    return nullptr;
}

void UiHitIndex::Rebuild(CanvasIndex& index)
{
    ++_builds;
    const Object& root = *index.root;
    root.ClearSubtreeChanged();
    _previous.swap(index.parts);
    index.parts.clear();
    index.own.clear();
    Graphic* graphic;
    bool mask;
    if (ElementRoles(root, graphic, mask)) {
        constexpr float kAll = std::numeric_limits<float>::infinity();
        Bounds clip { -kAll, -kAll, kAll, kAll };
        if (mask)
            clip = Clipped(clip, index.frame);
        // A child whose subtree has not changed since the last build (its place included: that
        // is its transform, in a canvas that stayed put) and under the same clip keeps its part.
        // The parts are mostly found in the order they were.
        const auto& children = root.Children();
        size_t hint = 0;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            const Object& child = **it;
            if (!child.ActiveSelf() || child.IsDestroyed())
                continue;
            Part* old = nullptr;
            for (size_t n = 0; n < _previous.size() && !old; ++n) {
                Part& candidate = _previous[(hint + n) % _previous.size()];
                if (candidate.top == &child) {
                    old = &candidate;
                    hint = (hint + n + 1) % _previous.size();
                }
            }
            Part part;
            if (old) {
                part = std::move(*old);
                const Bounds& c = part.clip;
                if (!child.SubtreeChanged() && c.x0 == clip.x0 && c.y0 == clip.y0 && c.x1 == clip.x1 && c.y1 == clip.y1) {
                    index.parts.push_back(std::move(part));
                    continue;
                }
            }
            part.top = &child;
            part.clip = clip;
            part.entries.clear(); // keeps its storage
            Collect(child, RectTransformUtility::ChildFrame(index.frame, child), clip, part.entries);
            index.parts.push_back(std::move(part));
        }
        if (graphic && graphic->RaycastTarget())
            AddEntry(root, index.frame, clip, index.own);
    }
    _previous.clear();
}

void UiHitIndex::SetRoots(const std::vector<Canvas*>& roots)
{
    // When the set of root canvases changes, a canvas that was nested in another can become a
    // root, and the other's build cleared the marks of its subtree: every list goes.
    if (!std::equal(roots.begin(), roots.end(), _roots.begin(), _roots.end())) {
        _roots.assign(roots.begin(), roots.end());
        _canvases.clear();
    }
}

const UiHitIndex::CanvasIndex* UiHitIndex::Current(const Canvas* canvas)
{
    const Object& root = *canvas->GetObject();
    if (root.Parent() && !RectTransformUtility::GroupsBlockRaycasts(*root.Parent()))
        return nullptr;
    const UiGeometry g = RectTransformUtility::Geometry(root);
    if (!g.onCanvas)
        return nullptr;
    const UiFrame frame = g.Frame();
    auto it = std::find_if(_canvases.begin(), _canvases.end(), [canvas](const CanvasIndex& i) { return i.canvas == canvas; });
    if (it == _canvases.end()) {
        _canvases.push_back({ canvas, nullptr, {}, {}, {} });
        it = std::prev(_canvases.end());
    }
    CanvasIndex& index = *it;
    if (index.root == &root && !root.SubtreeChanged() && index.frame == frame)
        return &index;
    if (index.root != &root || index.frame != frame)
        index.parts.clear(); // another element, or moved: nothing of it is kept
    index.root = &root;
    index.frame = frame;
    Rebuild(index);
    return &index;
}

void UiHitIndex::Prepare(const std::vector<Canvas*>& roots)
{
    SetRoots(roots);
    for (const Canvas* canvas : roots)
        Current(canvas);
}

Object* UiHitIndex::Raycast(const std::vector<Canvas*>& roots, Vec2 p)
{
    SetRoots(roots);
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        const CanvasIndex* index = Current(*it);
        if (!index)
            continue;
        for (const Part& part : index->parts)
            if (Object* hit = Find(part.entries, p))
                return hit;
        if (Object* hit = Find(index->own, p))
            return hit;
    }
    return nullptr;
}

} // namespace wp
