#pragma once

namespace wp {

// Something that tells layout groups and fitters how big it would like to be (Text, Image,
// layout groups, LayoutElement). A negative value means "no opinion"; among the sources of an
// object the highest priority with an opinion wins, and equal priorities take the largest value.
class LayoutElementSource {
public:
    virtual ~LayoutElementSource() = default;
    virtual void CalculateLayoutInputHorizontal() { }
    virtual void CalculateLayoutInputVertical() { }
    virtual float MinWidth() const { return -1; }
    virtual float PreferredWidth() const { return -1; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return -1; }
    virtual float PreferredHeight() const { return -1; }
    virtual float FlexibleHeight() const { return -1; }
    virtual int LayoutPriority() const { return 0; }
    // A LayoutElement asking its group to skip it.
    virtual bool IgnoreLayout() const { return false; }
};

} // namespace wp
