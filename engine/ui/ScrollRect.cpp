/*
 * Scrolls a content object by writing its anchoredPosition, limited to what the viewport can show.
 * Drags and the wheel move it at once through ClampOffset and MoveContent, while AfterLayout adds
 * the glide after a drag, follows recycled rows and reports movement. ComputeBounds measures both
 * rectangles afresh for each use, so limits follow layout changes. OnDrag has no effect until
 * OnBeginDrag has recorded its starting points and set _dragging, and AfterLayout uses the same
 * flag to choose between measuring the velocity and spending it.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace wp {

namespace {
    // Index 0 is x, anything else y. This overload returns a reference so that per-axis loops can
    // write one component.
    float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
    float Axis(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
}

void ScrollRect::OnEnable() { UiSystem::Install(GetRuntime()).Register(this); }

void ScrollRect::OnDisable()
{
    _dragging = false;
    _velocity = {};
    // Find may return null, in which case there is nothing to unregister from.
    if (auto* ui = UiSystem::Find(GetRuntime()))
        ui->Unregister(this);
}

Object* ScrollRect::Viewport() const
{
    if (Object* v = _viewport.Get())
        return v;
    return GetObject();
}

// Both rectangles in the viewport's element space (y up). Content smaller than the view is
// padded to the view's size around its pivot, so it rests against the top (pivot y = 1).
bool ScrollRect::ComputeBounds(Bounds& view, Bounds& content) const
{
    Object* c = _content.Get();
    Object* v = Viewport();
    if (!c || !v)
        return false;
    UiGeometry vg = RectTransformUtility::Geometry(*v);
    UiGeometry cg = RectTransformUtility::Geometry(*c);
    if (!vg.onCanvas || !cg.onCanvas)
        return false;
    view = { { vg.localRect.x, vg.localRect.y }, { vg.localRect.x + vg.localRect.w, vg.localRect.y + vg.localRect.h } };
    // Content space to canvas space, then back into the viewport's space; both rectangles must
    // share one space to be compared.
    Affine2 toView = vg.toCanvas.Inverse() * cg.toCanvas;
    const Rect& r = cg.localRect;
    // All four corners are mapped because a rotation or negative scale can make any of them the
    // extreme one.
    Vec2 pts[] = { toView.Apply({ r.x, r.y }), toView.Apply({ r.x + r.w, r.y }), toView.Apply({ r.x, r.y + r.h }), toView.Apply({ r.x + r.w, r.y + r.h }) };
    Vec2 mn = pts[0], mx = pts[0];
    for (auto& p : pts) {
        mn = { std::min(mn.x, p.x), std::min(mn.y, p.y) };
        mx = { std::max(mx.x, p.x), std::max(mx.y, p.y) };
    }
    Vec2 size = mx - mn;
    Vec2 centre = (mn + mx) * 0.5f;
    Vec2 viewSize = view.Size();
    const Vec2 pivot = std::as_const(*c).GetTransform().pivot;
    for (int axis = 0; axis < 2; ++axis) {
        float excess = Axis(viewSize, axis) - Axis(size, axis);
        if (excess > 0) {
            // Moves the centre so the padding goes on the side away from the pivot. With a view
            // 100 high, content 40 high and pivot y = 1, excess is 60 and the centre drops by 30;
            // the top edge was centre + 20 and is now centre - 30 + 50, the same place.
            Axis(centre, axis) -= excess * (Axis(pivot, axis) - 0.5f);
            Axis(size, axis) = Axis(viewSize, axis);
        }
    }
    content = { centre - size * 0.5f, centre + size * 0.5f };
    return true;
}

// How far the content must move (after moving it by delta) to stay inside the view.
Vec2 ScrollRect::ClampOffset(const Bounds& view, const Bounds& content, Vec2 delta) const
{
    // A locked axis keeps offset 0. Bounds from ComputeBounds are at least as large as the view,
    // so apart from rounding only one side of an axis can show a gap. With the view at 0..100,
    // content at -100..100 and delta.y = -30, the top falls to 70 and the offset is +30, which
    // cancels the move.
    Vec2 offset {};
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !_horizontal) || (axis == 1 && !_vertical))
            continue;
        float mn = Axis(content.min, axis) + Axis(delta, axis);
        float mx = Axis(content.max, axis) + Axis(delta, axis);
        float maxOffset = Axis(view.max, axis) - mx;
        float minOffset = Axis(view.min, axis) - mn;
        if (axis == 0) {
            if (minOffset < -0.001f)
                offset.x = minOffset;
            else if (maxOffset > 0.001f)
                offset.x = maxOffset;
        } else {
            if (maxOffset > 0.001f)
                offset.y = maxOffset;
            else if (minOffset < -0.001f)
                offset.y = minOffset;
        }
    }
    return offset;
}

// The hidden length below (or left of) the view divided by the total hidden length: with a view of
// 100, content of 300 and 50 hidden below, 50 / 200 = 0.25. The result is not clamped, and is 0
// when the bounds can't be computed.
float ScrollRect::NormalizedPosition(int axis)
{
    if (Object* c = _content.Get())
        UiSystem::Install(GetRuntime()).ForceRebuildLayoutImmediate(*c);
    Bounds view, content;
    if (!ComputeBounds(view, content))
        return 0;
    float viewSize = Axis(view.Size(), axis), contentSize = Axis(content.Size(), axis);
    // Nothing is hidden, so the division would be by about zero; the answer is one of the two
    // ends.
    if (viewSize >= contentSize || std::fabs(contentSize - viewSize) < 1e-4f)
        return Axis(view.min, axis) > Axis(content.min, axis) ? 1.f : 0.f;
    return (Axis(view.min, axis) - Axis(content.min, axis)) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(float value, int axis)
{
    Object* c = _content.Get();
    if (!c)
        return;
    UiSystem::Install(GetRuntime()).ForceRebuildLayoutImmediate(*c);
    Bounds view, content;
    if (!ComputeBounds(view, content))
        return;
    // The inverse of NormalizedPosition. With 200 hidden, value 0.25 and view.min 0, the content's
    // min must be at -50; if it is at -120 now, the anchored position grows by 70. The transform
    // is written directly rather than through MoveContent, so this also works on an axis locked
    // for dragging.
    float hidden = Axis(content.Size(), axis) - Axis(view.Size(), axis);
    float contentMin = Axis(view.min, axis) - value * hidden;
    Vec2 anchored = std::as_const(*c).GetTransform().anchoredPosition;
    float target = Axis(anchored, axis) + contentMin - Axis(content.min, axis);
    if (std::fabs(Axis(anchored, axis) - target) > 0.01f) {
        Axis(anchored, axis) = target;
        c->GetTransform().anchoredPosition = anchored;
        // Leftover glide would carry the content away from the position just set.
        Axis(_velocity, axis) = 0;
        FollowRecycledRows();
    }
}

// A list that builds only the rows near the viewport builds the ones the new position shows, laid
// out before anything reads or draws them.
void ScrollRect::FollowRecycledRows()
{
    Object* c = _content.Get();
    if (auto* list = c ? c->GetComponent<RecycledList>() : nullptr; list && list->FollowViewport())
        UiSystem::Install(GetRuntime()).ForceRebuildLayoutImmediate(*c);
}

float ScrollRect::VerticalNormalizedPosition() { return NormalizedPosition(1); }
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
float ScrollRect::HorizontalNormalizedPosition() { return NormalizedPosition(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }

bool ScrollRect::ViewportLocal(Vec2 canvasPoint, Vec2& local) const
{
    Object* v = Viewport();
    if (!v)
        return false;
    UiGeometry g = RectTransformUtility::Geometry(*v);
    // A viewport scaled to zero has no inverse transform, so no local point exists. On failure
    // local is left as it was.
    if (!g.onCanvas || g.toCanvas.Determinant() == 0)
        return false;
    local = g.ToLocal(canvasPoint);
    return true;
}

// Callers may pass a full position: a locked axis keeps its current coordinate here.
void ScrollRect::MoveContent(Vec2 anchored)
{
    Object* c = _content.Get();
    if (!c)
        return;
    Transform t = std::as_const(*c).GetTransform();
    if (!_horizontal)
        anchored.x = t.anchoredPosition.x;
    if (!_vertical)
        anchored.y = t.anchoredPosition.y;
    t.anchoredPosition = anchored;
    c->SetTransform(t);
}

// The vertical axis wins when both are enabled. With sensitivity 10, an amount of 3 lowers the
// content by 30, less whatever ClampOffset takes back at the end of the content.
void ScrollRect::Scroll(float amount)
{
    Object* c = _content.Get();
    if (!c || !IsActiveAndEnabled())
        return;
    Vec2 delta {};
    if (_vertical)
        delta.y = -amount * _scrollSensitivity;
    else if (_horizontal)
        delta.x = amount * _scrollSensitivity;
    Vec2 position = std::as_const(*c).GetTransform().anchoredPosition + delta;
    Bounds view, content;
    if (ComputeBounds(view, content))
        position = position + ClampOffset(view, content, position - std::as_const(*c).GetTransform().anchoredPosition);
    MoveContent(position);
}

// Stops a running glide before the drag starts, so its speed isn't blended into the velocity
// measured during the drag.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { _velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e)
{
    Object* c = _content.Get();
    if (!c || !IsActiveAndEnabled())
        return;
    // Without a valid starting point the drag never begins, and OnDrag ignores the moves that
    // follow.
    if (!ViewportLocal(e.position, _pointerStartLocal))
        return;
    _contentStart = std::as_const(*c).GetTransform().anchoredPosition;
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e)
{
    Object* c = _content.Get();
    if (!_dragging || !c || !IsActiveAndEnabled())
        return;
    Vec2 local;
    if (!ViewportLocal(e.position, local))
        return;
    // Measured from the start of the drag, not added up move by move, so clamping at an edge loses
    // nothing: the content stays there until the pointer has come back the same distance. The
    // viewport's space is used because it stays still while the content moves.
    Vec2 position = _contentStart + (local - _pointerStartLocal);
    Bounds view, content;
    if (ComputeBounds(view, content))
        position = position + ClampOffset(view, content, position - std::as_const(*c).GetTransform().anchoredPosition);
    MoveContent(position);
}

// The velocity is kept, for AfterLayout to turn into the glide.
void ScrollRect::OnEndDrag(PointerEventData&) { _dragging = false; }

void ScrollRect::AfterLayout(float dt)
{
    Object* c = _content.Get();
    if (!c)
        return;
    Bounds view, content;
    if (!ComputeBounds(view, content))
        return;
    Vec2 position = std::as_const(*c).GetTransform().anchoredPosition;
    if (dt > 0) {
        if (!_dragging) {
            for (int axis = 0; axis < 2; ++axis) {
                if (_inertia) {
                    // Raising the rate to dt makes the decay independent of the frame rate: at
                    // 0.135, a speed of 1000 is 135 after one second however many frames that
                    // took.
                    Axis(_velocity, axis) *= std::pow(_decelerationRate, dt);
                    // Exponential decay never reaches zero by itself, so speeds under 1 unit per
                    // second are cut off.
                    if (std::fabs(Axis(_velocity, axis)) < 1)
                        Axis(_velocity, axis) = 0;
                    Axis(position, axis) += Axis(_velocity, axis) * dt;
                } else {
                    Axis(_velocity, axis) = 0;
                }
            }
            // Runs even at zero velocity, which brings the content back inside after it or the
            // viewport has changed size.
            position = position + ClampOffset(view, content, position - std::as_const(*c).GetTransform().anchoredPosition);
            MoveContent(position);
        } else if (_inertia && _hasPrev) {
            Vec2 fresh = (std::as_const(*c).GetTransform().anchoredPosition - _prevContentPos) * (1 / dt);
            // Blends in the latest speed to smooth out uneven frames. Moving 4 units in 0.02 s
            // gives fresh = 200 and k = 0.2, so a velocity of 0 becomes 40; from 0.1 s up, fresh
            // replaces the old value entirely.
            float k = std::min(1.f, dt * 10);
            _velocity = _velocity + (fresh - _velocity) * k;
        }
    }
    FollowRecycledRows();
    Vec2 now = std::as_const(*c).GetTransform().anchoredPosition;
    // Comparing with the previous pass catches movement from any source and gives at most one
    // event per pass. The first pass only records the position.
    bool moved = _hasPrev && !(now == _prevContentPos);
    _prevContentPos = now;
    _hasPrev = true;
    if (moved) {
        Vec2 normalised;
        // The bounds from the top of the method predate the move and any rows just built.
        ComputeBounds(view, content);
        float hx = content.Size().x - view.Size().x, hy = content.Size().y - view.Size().y;
        normalised.x = hx > 1e-4f ? (view.min.x - content.min.x) / hx : 0;
        normalised.y = hy > 1e-4f ? (view.min.y - content.min.y) / hy : (view.min.y > content.min.y ? 1.f : 0.f);
        onValueChanged.Invoke(normalised);
    }
}

} // namespace wp
