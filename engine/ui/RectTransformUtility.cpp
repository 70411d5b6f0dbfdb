/*
 * Turns the chain of Transforms above an element into its size, matrix and rectangle on the
 * reference canvas. Placement is resolved from the top down: Geometry recurses to the highest
 * enabled canvas, starts from RootGeometry there and applies one ChildGeometry step per level on
 * the way back. Nothing is cached, so each Geometry call walks the ancestors again, while code
 * already going down a tree can hand the parent's result to ChildGeometry or ChildFrame. The
 * canvas group queries walk upwards instead, until a group ignores its parents. Disabled canvases,
 * groups and graphics count as absent.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiCast.h"

#include <algorithm>
#include <utility>

namespace wp {

namespace {
    Canvas* EnabledCanvas(const Object& o)
    {
        auto* c = UiComponent<Canvas>(o);
        return c && c->Enabled() ? c : nullptr;
    }

    UiGeometry RootGeometry()
    {
        UiGeometry g;
        g.onCanvas = true;
        const float w = Canvas::kReferenceWidth, h = Canvas::kReferenceHeight;
        g.localRect = { -w / 2, -h / 2, w, h };
        // Element space is y up with the origin at the centre; canvas space is y down from the
        // top left.
        g.toCanvas = { 1, 0, 0, -1, w / 2, h / 2 };
        // Same corner order as FinishCorners: top left, top right, bottom right, bottom left.
        g.corners = { Vec2 { 0, 0 }, Vec2 { w, 0 }, Vec2 { w, h }, Vec2 { 0, h } };
        g.rect = { 0, 0, w, h };
        return g;
    }

    void FinishCorners(UiGeometry& g)
    {
        const Rect& r = g.localRect;
        // Element space is y up, so r.y + r.h is the top edge.
        g.corners = { g.toCanvas.Apply({ r.x, r.y + r.h }), g.toCanvas.Apply({ r.x + r.w, r.y + r.h }),
            g.toCanvas.Apply({ r.x + r.w, r.y }), g.toCanvas.Apply({ r.x, r.y }) };
        // A turned element can have any corner outermost, so the rectangle is the box around all
        // four: 100 x 50 turned by 90 degrees gives 50 x 100.
        float minX = g.corners[0].x, maxX = minX, minY = g.corners[0].y, maxY = minY;
        for (auto& c : g.corners) {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
        g.rect = { minX, minY, maxX - minX, maxY - minY };
    }

    Vec2 SizeInParent(const Vec2& parent, const Transform& t)
    {
        // With a parent width of 400, anchors 0.25 to 0.75 and a size delta of 20, the width is
        // 200 + 20 = 220. When both anchors are equal, the size delta is the size itself.
        return { parent.x * (t.anchorMax.x - t.anchorMin.x) + t.sizeDelta.x, parent.y * (t.anchorMax.y - t.anchorMin.y) + t.sizeDelta.y };
    }

    // The element's size when a canvas is above it (or on it); false otherwise. The top-most
    // canvas of the chain is the root, whose size is the reference canvas.
    bool SizeUnderCanvas(const Object& o, Vec2& out)
    {
        Vec2 parent;
        // The parent is asked first, so a canvas nested under another is sized by its anchors like
        // any other child.
        if (o.Parent() && SizeUnderCanvas(*o.Parent(), parent)) {
            out = SizeInParent(parent, o.GetTransform());
            return true;
        }
        if (EnabledCanvas(o)) {
            out = Canvas::ReferenceSize();
            return true;
        }
        return false;
    }

    Vec2 AnchorReference(const Rect& parentRect, const Transform& t)
    {
        Vec2 size { parentRect.w, parentRect.h };
        // The point between the two anchors at the pivot's share, from which anchoredPosition is
        // measured. For a parent spanning -200 to 200 with anchors 0 and 1, a pivot of 0.5 gives 0
        // and a pivot of 0 gives -200.
        return { parentRect.x + size.x * (t.anchorMin.x + (t.anchorMax.x - t.anchorMin.x) * t.pivot.x),
            parentRect.y + size.y * (t.anchorMin.y + (t.anchorMax.y - t.anchorMin.y) * t.pivot.y) };
    }
}

Canvas* RectTransformUtility::CanvasOf(const Object& object)
{
    for (const Object* o = &object; o; o = o->Parent())
        if (auto* c = EnabledCanvas(*o))
            return c;
    return nullptr;
}

Canvas* RectTransformUtility::RootCanvasOf(const Object& object)
{
    Canvas* root = nullptr;
    // No early exit: a higher canvas overwrites a lower one.
    for (const Object* o = &object; o; o = o->Parent())
        if (auto* c = EnabledCanvas(*o))
            root = c;
    return root;
}

UiFrame RectTransformUtility::ChildFrame(const UiFrame& parent, const Object& child)
{
    const Transform& t = child.GetTransform();
    const Rect& pr = parent.localRect;
    Vec2 size = SizeInParent({ pr.w, pr.h }, t);
    // Moves the origin to the pivot first, so that the rotation and scale that follow act around
    // it.
    Affine2 local = Affine2::Translate(AnchorReference(pr, t) + t.anchoredPosition);
    // Most elements are neither turned nor scaled; the products below would change nothing.
    if (t.localEulerAngles.z != 0)
        local = local * Affine2::Rotate(t.localEulerAngles.z);
    if (t.localScale.x != 1 || t.localScale.y != 1)
        local = local * Affine2::Scale({ t.localScale.x, t.localScale.y });
    // The rectangle is laid out around the pivot at zero: width 100 with pivot 0.25 runs from -25
    // to 75. Scale stays in the matrix alone, so children resolve their anchors against the
    // unscaled size.
    return { parent.toCanvas * local, { -t.pivot.x * size.x, -t.pivot.y * size.y, size.x, size.y } };
}

UiGeometry RectTransformUtility::ChildGeometry(const UiGeometry& parent, const Object& child)
{
    const Transform& t = child.GetTransform();
    UiFrame frame = ChildFrame(parent.Frame(), child);
    UiGeometry g;
    g.onCanvas = parent.onCanvas;
    g.toCanvas = frame.toCanvas;
    g.localRect = frame.localRect;
    // Rotation and scale are accumulated beside the matrix, not extracted from it.
    g.rotation = parent.rotation + t.localEulerAngles.z;
    g.scale = { parent.scale.x * t.localScale.x, parent.scale.y * t.localScale.y };
    FinishCorners(g);
    return g;
}

UiGeometry RectTransformUtility::Geometry(const Object& object)
{
    if (object.Parent()) {
        UiGeometry parent = Geometry(*object.Parent());
        // The object's own canvas matters only when no ancestor is on one; otherwise it is placed
        // as a child.
        if (parent.onCanvas)
            return ChildGeometry(parent, object);
    }
    if (EnabledCanvas(object))
        return RootGeometry();
    return {};
}

Vec2 RectTransformUtility::RectSize(const Object& object)
{
    Vec2 size;
    if (!SizeUnderCanvas(object, size))
        return object.GetTransform().sizeDelta;
    return size;
}

Vec2 RectTransformUtility::ParentRectSize(const Object& object)
{
    Canvas* own = EnabledCanvas(object);
    // A nested canvas fails this test and gets its real parent's size.
    if (!object.Parent() || (own && own == RootCanvasOf(object)))
        return Canvas::ReferenceSize();
    return RectSize(*object.Parent());
}

void RectTransformUtility::SetSizeWithCurrentAnchors(Object& object, int axis, float size)
{
    Transform t = std::as_const(object).GetTransform();
    Vec2 parent = ParentRectSize(object);
    // SizeInParent solved for the size delta: a wanted width of 220 in a parent of 400 with
    // anchors 0.25 to 0.75 stores 20.
    if (axis == 0)
        t.sizeDelta.x = size - parent.x * (t.anchorMax.x - t.anchorMin.x);
    else
        t.sizeDelta.y = size - parent.y * (t.anchorMax.y - t.anchorMin.y);
    object.SetTransform(t);
}

Vec2 RectTransformUtility::LocalPosition(const Object& object)
{
    const Transform& t = object.GetTransform();
    if (!object.Parent())
        return t.anchoredPosition;
    UiGeometry pg = Geometry(*object.Parent());
    if (!pg.onCanvas)
        return { t.localPosition.x, t.localPosition.y };
    // Measured from the parent's pivot, since that is the origin of its localRect.
    return AnchorReference(pg.localRect, t) + t.anchoredPosition;
}

void RectTransformUtility::SetLocalPosition(Object& object, Vec2 position)
{
    Transform& t = object.GetTransform();
    UiGeometry pg = object.Parent() ? Geometry(*object.Parent()) : UiGeometry {};
    if (!pg.onCanvas) {
        t.localPosition.x = position.x;
        t.localPosition.y = position.y;
        return;
    }
    // Inverse of the sum in LocalPosition; anchors and pivot stay as they are.
    t.anchoredPosition = position - AnchorReference(pg.localRect, t);
}

float RectTransformUtility::GroupAlpha(const Object& object)
{
    float alpha = 1;
    for (const Object* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (auto& c : o->Components())
            if (auto* g = UiCast<CanvasGroup>(c.get()); g && g->Enabled()) {
                alpha *= g->Alpha();
                // Only noted here, so that further groups on the same object still multiply in
                // before the walk ends.
                stop = stop || g->IgnoreParentGroups();
            }
        if (stop)
            break;
    }
    return alpha;
}

float RectTransformUtility::EffectiveAlpha(const Object& object)
{
    float alpha = GroupAlpha(object);
    // The first enabled graphic decides; without one the group alpha stands alone.
    for (auto& c : object.Components())
        if (auto* g = UiCast<Graphic>(c.get()); g && g->Enabled())
            return alpha * g->GetColor().a;
    return alpha;
}

bool RectTransformUtility::GroupsBlockRaycasts(const Object& object)
{
    for (const Object* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (auto& c : o->Components())
            if (auto* g = UiCast<CanvasGroup>(c.get()); g && g->Enabled()) {
                // Tested before the stop flag, so a group that ignores its parents still answers
                // for itself.
                if (!g->BlocksRaycasts())
                    return false;
                stop = stop || g->IgnoreParentGroups();
            }
        if (stop)
            break;
    }
    return true;
}

bool RectTransformUtility::GroupsAllowInteraction(const Object& object)
{
    // An interactable group that ignores its parents shields what is under it: a non-interactable
    // group higher up is never reached, and the answer is true.
    for (const Object* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (auto& c : o->Components())
            if (auto* g = UiCast<CanvasGroup>(c.get()); g && g->Enabled()) {
                if (!g->Interactable())
                    return false;
                stop = stop || g->IgnoreParentGroups();
            }
        if (stop)
            break;
    }
    return true;
}

} // namespace wp
