/*
 * Sizes the object from its aspect ratio across two layout passes. The horizontal pass handles the
 * modes that set the width or fit the parent; WidthControlsHeight waits for the vertical pass,
 * because it reads the finished width. A ratio of zero or less leaves the object untouched.
 */
#include "engine/ui/AspectRatioFitter.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransformUtility.h"

#include <utility>

namespace wp {

void AspectRatioFitter::SetLayoutHorizontal()
{
    Object& o = *GetObject();
    if (_aspectRatio <= 0)
        return;
    switch (_mode) {
    case AspectMode::None:
    case AspectMode::WidthControlsHeight: return;
    case AspectMode::HeightControlsWidth:
        RectTransformUtility::SetSizeWithCurrentAnchors(o, 0, RectTransformUtility::RectSize(o).y * _aspectRatio);
        return;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        Transform t = std::as_const(o).GetTransform();
        t.anchorMin = { 0, 0 };
        t.anchorMax = { 1, 1 };
        t.anchoredPosition = {};
        Vec2 parent = RectTransformUtility::ParentRectSize(o);
        Vec2 delta {};
        // With full-stretch anchors, sizeDelta is the difference from the parent's size. For a
        // 400x100 parent and ratio 2, fitting gives delta.x = -200 (200x100) and enveloping gives
        // delta.y = 100 (400x200).
        bool parentWider = parent.y * _aspectRatio < parent.x;
        if (parentWider != (_mode == AspectMode::FitInParent))
            delta.y = parent.x / _aspectRatio - parent.y;
        else
            delta.x = parent.y * _aspectRatio - parent.x;
        t.sizeDelta = delta;
        o.SetTransform(t);
        return;
    }
    }
}

void AspectRatioFitter::SetLayoutVertical()
{
    if (_mode != AspectMode::WidthControlsHeight || _aspectRatio <= 0)
        return;
    Object& o = *GetObject();
    RectTransformUtility::SetSizeWithCurrentAnchors(o, 1, RectTransformUtility::RectSize(o).x / _aspectRatio);
}

} // namespace wp
