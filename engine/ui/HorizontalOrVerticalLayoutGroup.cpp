/*
 * Works in two steps per axis. The calculation step collects the children, records what each asks
 * for in _childSizes and sums the group's totals; the layout step turns those records and the
 * group's actual size into child positions. The same code serves rows and columns: an axis is
 * either the stacking axis, where sizes add up, or the cross axis, where the largest child counts.
 * _childSizes[axis] is parallel to _children, so both have to come from the same collection.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include "engine/core/Object.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <utility>

namespace wp {

namespace {
    float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
    float Axis(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
}

void HorizontalOrVerticalLayoutGroup::CollectChildren()
{
    _children.clear();
    for (auto& c : GetObject()->Children())
        if (c->ActiveSelf() && !c->IsDestroyed() && !LayoutUtility::IgnoresLayout(*c))
            _children.push_back(c.get());
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    CollectChildren();
    CalcAlongAxis(0);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputVertical()
{
    CollectChildren();
    CalcAlongAxis(1);
}

// A child whose size the group does not control asks for exactly its current sizeDelta, as both
// minimum and preferred, so its cell never shrinks below it.
void HorizontalOrVerticalLayoutGroup::ChildSizes(Object& child, int axis, float& min, float& preferred, float& flexible) const
{
    bool control = axis == 0 ? _childControlWidth : _childControlHeight;
    bool expand = axis == 0 ? _childForceExpandWidth : _childForceExpandHeight;
    if (!control) {
        min = Axis(std::as_const(child).GetTransform().sizeDelta, axis);
        preferred = min;
        flexible = 0;
    } else {
        LayoutSizes sizes = LayoutUtility::Sizes(child, axis);
        min = sizes.min;
        preferred = sizes.preferred;
        flexible = sizes.flexible;
    }
    // Force expand raises the weight to at least 1, so every child gets a share of the surplus; a
    // child that asked for 3 keeps 3.
    if (expand)
        flexible = std::max(flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis)
{
    float padding = axis == 0 ? _padding.left + _padding.right : _padding.top + _padding.bottom;
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
    // True on the cross axis: x for a column, y for a row.
    bool alongOtherAxis = _isVertical ^ (axis == 1);
    auto& sizes = _childSizes[axis];
    sizes.clear();
    for (Object* child : _children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        sizes.push_back({ min, preferred, flexible });
        if (alongOtherAxis) {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + _spacing;
            totalPreferred += preferred + _spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds a spacing after each child, the last included, so one is taken off again:
    // three children of 10 with spacing 5 sum to 45 and end at 40. An empty group added none and
    // keeps just its padding.
    if (!alongOtherAxis && !_children.empty()) {
        totalMin -= _spacing;
        totalPreferred -= _spacing;
    }
    // Keeping preferred at or above minimum means the interpolation in SetChildrenAlongAxis
    // divides by a positive range whenever the two differ.
    totalPreferred = std::max(totalMin, totalPreferred);
    _totalMin[axis] = totalMin;
    _totalPreferred[axis] = totalPreferred;
    _totalFlexible[axis] = totalFlexible;
}

// Returns where the content begins, measured from the group's left or top edge. With 200
// available, padding of 10 on both sides, 100 required and an alignment factor of 0.5, the surplus
// is 80 and the content starts at 10 + 40 = 50.
float HorizontalOrVerticalLayoutGroup::StartOffset(int axis, float available, float requiredSpaceWithoutPadding) const
{
    float padding = axis == 0 ? _padding.left + _padding.right : _padding.top + _padding.bottom;
    float surplus = available - (requiredSpaceWithoutPadding + padding);
    float alignment = axis == 0 ? HorizontalAlignment(_childAlignment) : VerticalAlignment(_childAlignment);
    return (axis == 0 ? _padding.left : _padding.top) + surplus * alignment;
}

// Children hang from the group's top-left corner on the axes the group sets: x grows to the
// right, y grows downwards (negative anchored y).
void HorizontalOrVerticalLayoutGroup::SetChild(Object& child, int axis, float pos, float size, bool setSize)
{
    // Most frames put every child where it already is: the transform is taken for writing (a
    // change to the hit lists) only when something moves.
    const Transform& now = std::as_const(child).GetTransform();
    const float anchor = axis == 0 ? 0.f : 1.f;
    // The caller's size is ignored here; the child's own size is still needed to place its pivot.
    if (!setSize)
        size = Axis(now.sizeDelta, axis);
    const float scale = 1;
    // Converts the distance from the parent's edge to the child's near edge into a pivot position.
    // For pos 10, size 40 and a centred pivot this gives 30 on x and -30 on y.
    const float anchored = axis == 0 ? pos + size * now.pivot.x * scale : -pos - size * (1 - now.pivot.y) * scale;
    if (Axis(now.anchorMin, axis) == anchor && Axis(now.anchorMax, axis) == anchor && Axis(now.sizeDelta, axis) == size
        && Axis(now.anchoredPosition, axis) == anchored)
        return;
    Transform& t = child.GetTransform();
    Axis(t.anchorMin, axis) = anchor;
    Axis(t.anchorMax, axis) = anchor;
    Axis(t.sizeDelta, axis) = size;
    Axis(t.anchoredPosition, axis) = anchored;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis)
{
    // The calculation step of this pass collected the children and their sizes; without it
    // (a group asked to lay out on its own) they are taken now.
    if (_childSizes[axis].size() != _children.size() || _children.empty()) {
        CollectChildren();
        CalcAlongAxis(axis);
    }
    // Reversal changes the visiting order only; each index still pairs a child with its own sizes.
    std::vector<size_t> order(_children.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = _reverseArrangement ? order.size() - 1 - i : i;
    const auto& sizes = _childSizes[axis];
    float size = Axis(RectTransformUtility::RectSize(*GetObject()), axis);
    bool control = axis == 0 ? _childControlWidth : _childControlHeight;
    float alignment = axis == 0 ? HorizontalAlignment(_childAlignment) : VerticalAlignment(_childAlignment);
    bool alongOtherAxis = _isVertical ^ (axis == 1);
    float padding = axis == 0 ? _padding.left + _padding.right : _padding.top + _padding.bottom;

    if (alongOtherAxis) {
        float inner = size - padding;
        for (size_t i : order) {
            Object& child = *_children[i];
            const ChildSize& cs = sizes[i];
            // A child with a flexible weight may fill the inner space, others stop at their
            // preferred size. For an inner space of 280, minimum 50 and preferred 100, that is 280
            // or 100.
            float required = std::clamp(inner, cs.min, cs.flexible > 0 ? size : cs.preferred);
            float start = StartOffset(axis, size, required);
            if (control) {
                SetChild(child, axis, start, required, true);
            } else {
                // The cell is placed first, then the child inside it: a child of 40 in a cell of
                // 100 with alignment 0.5 moves 30 further in.
                float offsetInCell = (required - Axis(std::as_const(child).GetTransform().sizeDelta, axis)) * alignment;
                SetChild(child, axis, start + offsetInCell, 0, false);
            }
        }
        return;
    }

    float pos = axis == 0 ? _padding.left : _padding.top;
    float itemFlexibleMultiplier = 0;
    // The preferred total already includes padding and spacing, so this is room beyond what the
    // children want. Flexible children divide it by weight; if there are none, the whole block
    // shifts by the alignment instead. Padding is subtracted for StartOffset because that method
    // adds it back.
    float surplus = size - _totalPreferred[axis];
    if (surplus > 0) {
        if (_totalFlexible[axis] == 0)
            pos = StartOffset(axis, size, _totalPreferred[axis] - padding);
        else if (_totalFlexible[axis] > 0)
            itemFlexibleMultiplier = surplus / _totalFlexible[axis];
    }
    // Tells how far the children grow from minimum (0) to preferred (1). Below the total minimum
    // it stays 0, so children keep their minimum and run past the group's edge.
    float minMaxLerp = 0;
    if (_totalMin[axis] != _totalPreferred[axis])
        minMaxLerp = std::clamp((size - _totalMin[axis]) / (_totalPreferred[axis] - _totalMin[axis]), 0.f, 1.f);
    for (size_t i : order) {
        Object& child = *_children[i];
        const ChildSize& cs = sizes[i];
        // Take two children with minimum 50, preferred 100, weight 1 and no padding or spacing. A
        // group of 150 gives a lerp of 0.5 and 75 each; a group of 300 gives a lerp of 1 plus 50
        // of surplus, so 150 each.
        float childSize = cs.min + (cs.preferred - cs.min) * minMaxLerp + cs.flexible * itemFlexibleMultiplier;
        if (control) {
            SetChild(child, axis, pos, childSize, true);
        } else {
            float offsetInCell = (childSize - Axis(std::as_const(child).GetTransform().sizeDelta, axis)) * alignment;
            SetChild(child, axis, pos + offsetInCell, 0, false);
        }
        // Advances by the cell, not by the child's own size, so an uncontrolled child smaller than
        // its cell does not pull the next one closer.
        pos += childSize + _spacing;
    }
}

} // namespace wp
