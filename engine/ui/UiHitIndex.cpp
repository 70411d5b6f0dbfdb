#include "engine/ui/UiHitIndex.h"

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransformUtility.h"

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
            const std::type_info* type;
            std::ptrdiff_t group, graphic;
            bool mask;
        };
        constexpr std::ptrdiff_t kNo = PTRDIFF_MIN;
        thread_local std::vector<Offsets> known;
        const std::type_info* type = &typeid(*c);
        const Offsets* found = nullptr;
        for (const Offsets& o : known)
            if (o.type == type) {
                found = &o;
                break;
            }
        if (!found) {
            auto offset = [c](auto* cast) { return cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(c) : kNo; };
            known.push_back({ type, offset(dynamic_cast<CanvasGroup*>(c)), offset(dynamic_cast<Graphic*>(c)),
                dynamic_cast<RectMask*>(c) != nullptr });
            found = &known.back();
        }
        auto at = [c](std::ptrdiff_t offset) { return offset == kNo ? nullptr : reinterpret_cast<char*>(c) + offset; };
        return { reinterpret_cast<CanvasGroup*>(at(found->group)), reinterpret_cast<Graphic*>(at(found->graphic)), found->mask };
    }

    bool SameFrame(const UiFrame& a, const UiFrame& b)
    {
        const Affine2 &m = a.toCanvas, &n = b.toCanvas;
        return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty && a.localRect == b.localRect;
    }
}

void UiHitIndex::Collect(const Object& o, const UiFrame& f, Bounds clip, std::vector<Entry>& out)
{
    o.ClearSubtreeChanged();
    Graphic* graphic = nullptr;
    bool mask = false;
    for (auto& c : o.Components()) {
        Component* comp = c.get();
        if (!comp->Enabled())
            continue;
        const TouchRoles roles = RolesOf(comp);
        if (roles.group) {
            // A click-through group hides its whole subtree from touches. What lies under it is
            // not walked and so keeps its change marks: nothing there matters until this
            // element changes.
            if (!roles.group->BlocksRaycasts())
                return;
        } else if (!graphic && roles.graphic) {
            graphic = roles.graphic;
        } else if (roles.mask) {
            mask = true;
        }
    }
    if (mask) {
        // The bounds and edges a touch is tested against (Rect::Contains); under nested masks
        // the lower edges are the largest, the upper ones the smallest.
        const Rect b = f.Bounds();
        clip = { std::max(clip.x0, b.x), std::max(clip.y0, b.y), std::min(clip.x1, b.x + b.w), std::min(clip.y1, b.y + b.h) };
    }
    // Front to back: later children first, then the element itself. Inactive children are not
    // walked either; activating one marks its parent.
    const auto& children = o.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const Object& child = **it;
        if (child.ActiveSelf() && !child.IsDestroyed())
            Collect(child, RectTransformUtility::ChildFrame(f, child), clip, out);
    }
    // An element scaled to nothing takes no touch (UiRectContains).
    if (!graphic || !graphic->RaycastTarget() || f.toCanvas.Determinant() == 0)
        return;
    const Rect& r = f.localRect;
    out.push_back({ f.toCanvas.Inverse(), { r.x, r.y, r.x + r.w, r.y + r.h }, clip, const_cast<Object*>(&o) });
}

Object* UiHitIndex::Find(const CanvasIndex& index, Vec2 p)
{
    // The same sums and comparisons as UiRectContains and Rect::Contains, so a touch on an edge
    // lands where a walk of the tree would put it.
    for (const Entry& e : index.entries) {
        const Vec2 q = e.toElement.Apply(p);
        if (q.x >= e.rect.x0 && q.x <= e.rect.x1 && q.y >= e.rect.y0 && q.y <= e.rect.y1 && p.x >= e.clip.x0 && p.x <= e.clip.x1
            && p.y >= e.clip.y0 && p.y <= e.clip.y1)
            return e.object;
    }
    return nullptr;
}

UiHitIndex::CanvasIndex& UiHitIndex::IndexOf(const Canvas* canvas, const Object& root, const UiFrame& frame)
{
    auto it = std::find_if(_canvases.begin(), _canvases.end(), [canvas](const CanvasIndex& i) { return i.canvas == canvas; });
    if (it == _canvases.end()) {
        _canvases.push_back({ canvas, nullptr, {}, {} });
        it = std::prev(_canvases.end());
    }
    CanvasIndex& index = *it;
    if (index.root == &root && !root.SubtreeChanged() && SameFrame(index.frame, frame))
        return index;
    index.root = &root;
    index.frame = frame;
    index.entries.clear(); // keeps its storage for the next build
    constexpr float kAll = std::numeric_limits<float>::infinity();
    Collect(root, frame, { -kAll, -kAll, kAll, kAll }, index.entries);
    ++_builds;
    return index;
}

Object* UiHitIndex::Raycast(const std::vector<Canvas*>& roots, Vec2 p)
{
    // When the set of root canvases changes, a canvas that was nested in another can become a
    // root, and the other's build cleared the marks of its subtree: every list goes.
    if (!std::equal(roots.begin(), roots.end(), _roots.begin(), _roots.end())) {
        _roots.assign(roots.begin(), roots.end());
        _canvases.clear();
    }
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        const Object& root = *(*it)->GetObject();
        if (root.Parent() && !RectTransformUtility::GroupsBlockRaycasts(*root.Parent()))
            continue;
        const UiGeometry g = RectTransformUtility::Geometry(root);
        if (!g.onCanvas)
            continue;
        if (Object* hit = Find(IndexOf(*it, root, g.Frame()), p))
            return hit;
    }
    return nullptr;
}

} // namespace wp
