#pragma once
#include "engine/ui/LayoutController.h"
#include "engine/ui/LayoutElementSource.h"
#include "engine/ui/TextAnchor.h"

#include <vector>

namespace wp {

class Object;

struct Padding {
    float left { 0 };
    float right { 0 };
    float top { 0 };
    float bottom { 0 };
};

// Lays out the active children of its object in one row (horizontal) or column (vertical):
// padding, spacing, child alignment, whether it sets the children's sizes (control child size)
// and whether children share the spare room (child force expand). Children are placed from the
// top left (their anchors become the parent's top-left corner on the axes it sets).
class HorizontalOrVerticalLayoutGroup : public LayoutController, public LayoutElementSource {
public:
    float Spacing() const { return _spacing; }
    void SetSpacing(float s) { _spacing = s; }
    const Padding& GetPadding() const { return _padding; }
    void SetPadding(Padding p) { _padding = p; }
    TextAnchor ChildAlignment() const { return _childAlignment; }
    void SetChildAlignment(TextAnchor a) { _childAlignment = a; }
    void SetChildControlSize(bool width, bool height)
    {
        _childControlWidth = width;
        _childControlHeight = height;
    }
    void SetChildForceExpand(bool width, bool height)
    {
        _childForceExpandWidth = width;
        _childForceExpandHeight = height;
    }
    void SetReverseArrangement(bool on) { _reverseArrangement = on; }
    bool IsVertical() const { return _isVertical; }

    // LayoutElementSource: the group's totals, from the last calculation.
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    float MinWidth() const override { return _totalMin[0]; }
    float PreferredWidth() const override { return _totalPreferred[0]; }
    float FlexibleWidth() const override { return _totalFlexible[0]; }
    float MinHeight() const override { return _totalMin[1]; }
    float PreferredHeight() const override { return _totalPreferred[1]; }
    float FlexibleHeight() const override { return _totalFlexible[1]; }

    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1); }

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _isVertical(vertical) { }

private:
    void CollectChildren();
    void CalcAlongAxis(int axis);
    void SetChildrenAlongAxis(int axis);
    void ChildSizes(Object& child, int axis, float& min, float& preferred, float& flexible) const;
    float StartOffset(int axis, float available, float requiredSpaceWithoutPadding) const;
    void SetChild(Object& child, int axis, float pos, float size, bool setSize);

    bool _isVertical;
    float _spacing { 0 };
    Padding _padding {};
    TextAnchor _childAlignment { TextAnchor::UpperLeft };
    bool _childControlWidth { true };
    bool _childControlHeight { true };
    bool _childForceExpandWidth { true };
    bool _childForceExpandHeight { true };
    bool _reverseArrangement { false };
    std::vector<Object*> _children;
    // What each child asked for, per axis, from the calculation step of the running pass.
    struct ChildSize {
        float min, preferred, flexible;
    };
    std::vector<ChildSize> _childSizes[2];
    float _totalMin[2] { 0, 0 };
    float _totalPreferred[2] { 0, 0 };
    float _totalFlexible[2] { 0, 0 };
};

} // namespace wp
