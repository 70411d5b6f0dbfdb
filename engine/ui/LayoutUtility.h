#pragma once

namespace wp {

class Object;

// The sizes an object asks for, combined from its layout sources (LayoutElementSource).
// axis 0 = width, 1 = height.
class LayoutUtility {
public:
    static float MinSize(const Object& object, int axis);
    // At least the min size.
    static float PreferredSize(const Object& object, int axis);
    static float FlexibleSize(const Object& object, int axis);
    // Whether a layout group should skip the object (a LayoutElement with ignoreLayout).
    static bool IgnoresLayout(const Object& object);
};

} // namespace wp
