/*
 * Resizes an object to its minimum or preferred size, one axis per call; an unconstrained axis
 * returns before anything is measured or written.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/Object.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransformUtility.h"

namespace wp {

void ContentSizeFitter::Fit(int axis)
{
    FitMode mode = axis == 0 ? _horizontal : _vertical;
    if (mode == FitMode::Unconstrained)
        return;
    Object& o = *GetObject();
    float size = mode == FitMode::MinSize ? LayoutUtility::MinSize(o, axis) : LayoutUtility::PreferredSize(o, axis);
    RectTransformUtility::SetSizeWithCurrentAnchors(o, axis, size);
}

} // namespace wp
