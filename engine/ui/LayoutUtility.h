#pragma once

namespace wp {

class Object;

// The sizes an object asks for, combined from its layout sources (LayoutElementSource).
// axis 0 = width, 1 = height.
struct LayoutSizes {
    float min { 0 };
    float preferred { 0 }; // at least min
    float flexible { 0 };
};

class LayoutUtility {
public:
    // All three along one axis, in one look at the object's sources.
    static LayoutSizes Sizes(const Object& object, int axis);
    static float MinSize(const Object& object, int axis);
    // At least the min size.
    static float PreferredSize(const Object& object, int axis);
    static float FlexibleSize(const Object& object, int axis);
    // Whether a layout group should skip the object (a LayoutElement with ignoreLayout).
    static bool IgnoresLayout(const Object& object);
};

} // namespace wp
