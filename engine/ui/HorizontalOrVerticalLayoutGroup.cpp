#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include "engine/core/Object.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>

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

void HorizontalOrVerticalLayoutGroup::ChildSizes(Object& child, int axis, float& min, float& preferred, float& flexible) const
{
    bool control = axis == 0 ? _childControlWidth : _childControlHeight;
    bool expand = axis == 0 ? _childForceExpandWidth : _childForceExpandHeight;
    if (!control) {
        min = Axis(child.GetTransform().sizeDelta, axis);
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::MinSize(child, axis);
        preferred = LayoutUtility::PreferredSize(child, axis);
        flexible = LayoutUtility::FlexibleSize(child, axis);
    }
    if (expand)
        flexible = std::max(flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis)
{
    float padding = axis == 0 ? _padding.left + _padding.right : _padding.top + _padding.bottom;
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
    bool alongOtherAxis = _isVertical ^ (axis == 1);
    for (Object* child : _children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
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
    if (!alongOtherAxis && !_children.empty()) {
        totalMin -= _spacing;
        totalPreferred -= _spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    _totalMin[axis] = totalMin;
    _totalPreferred[axis] = totalPreferred;
    _totalFlexible[axis] = totalFlexible;
}

float HorizontalOrVerticalLayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const
{
    float padding = axis == 0 ? _padding.left + _padding.right : _padding.top + _padding.bottom;
    float available = Axis(RectTransformUtility::RectSize(*GetObject()), axis);
    float surplus = available - (requiredSpaceWithoutPadding + padding);
    float alignment = axis == 0 ? HorizontalAlignment(_childAlignment) : VerticalAlignment(_childAlignment);
    return (axis == 0 ? _padding.left : _padding.top) + surplus * alignment;
}

// Children hang from the group's top-left corner on the axes the group sets: x grows to the
// right, y grows downwards (negative anchored y).
void HorizontalOrVerticalLayoutGroup::SetChild(Object& child, int axis, float pos, float size, bool setSize)
{
    Transform& t = child.GetTransform();
    Axis(t.anchorMin, axis) = axis == 0 ? 0.f : 1.f;
    Axis(t.anchorMax, axis) = axis == 0 ? 0.f : 1.f;
    if (setSize)
        Axis(t.sizeDelta, axis) = size;
    else
        size = Axis(t.sizeDelta, axis);
    float scale = 1;
    if (axis == 0)
        t.anchoredPosition.x = pos + size * t.pivot.x * scale;
    else
        t.anchoredPosition.y = -pos - size * (1 - t.pivot.y) * scale;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis)
{
    CollectChildren();
    if (_reverseArrangement)
        std::reverse(_children.begin(), _children.end());
    float size = Axis(RectTransformUtility::RectSize(*GetObject()), axis);
    bool control = axis == 0 ? _childControlWidth : _childControlHeight;
    float alignment = axis == 0 ? HorizontalAlignment(_childAlignment) : VerticalAlignment(_childAlignment);
    bool alongOtherAxis = _isVertical ^ (axis == 1);
    float padding = axis == 0 ? _padding.left + _padding.right : _padding.top + _padding.bottom;

    if (alongOtherAxis) {
        float inner = size - padding;
        for (Object* child : _children) {
            float min, preferred, flexible;
            ChildSizes(*child, axis, min, preferred, flexible);
            float required = std::clamp(inner, min, flexible > 0 ? size : preferred);
            float start = StartOffset(axis, required);
            if (control) {
                SetChild(*child, axis, start, required, true);
            } else {
                float offsetInCell = (required - Axis(child->GetTransform().sizeDelta, axis)) * alignment;
                SetChild(*child, axis, start + offsetInCell, 0, false);
            }
        }
        return;
    }

    float pos = axis == 0 ? _padding.left : _padding.top;
    float itemFlexibleMultiplier = 0;
    float surplus = size - _totalPreferred[axis];
    if (surplus > 0) {
        if (_totalFlexible[axis] == 0)
            pos = StartOffset(axis, _totalPreferred[axis] - padding);
        else if (_totalFlexible[axis] > 0)
            itemFlexibleMultiplier = surplus / _totalFlexible[axis];
    }
    float minMaxLerp = 0;
    if (_totalMin[axis] != _totalPreferred[axis])
        minMaxLerp = std::clamp((size - _totalMin[axis]) / (_totalPreferred[axis] - _totalMin[axis]), 0.f, 1.f);
    for (Object* child : _children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        float childSize = min + (preferred - min) * minMaxLerp + flexible * itemFlexibleMultiplier;
        if (control) {
            SetChild(*child, axis, pos, childSize, true);
        } else {
            float offsetInCell = (childSize - Axis(child->GetTransform().sizeDelta, axis)) * alignment;
            SetChild(*child, axis, pos + offsetInCell, 0, false);
        }
        pos += childSize + _spacing;
    }
}

} // namespace wp
