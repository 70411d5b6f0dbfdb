/*
 * Gives layout a text's preferred size, from the registered TextMeasurer or else the built-in
 * estimate. Height depends on the rectangle's current width, so the width must be settled first.
 */
#include "engine/ui/Text.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/TextMeasurer.h"

namespace wp {

namespace {
    Vec2 Measure(const Text& t, float wrapWidth)
    {
        // Services are looked up only for a text attached to an object.
        if (t.GetObject())
            if (auto* m = t.GetRuntime().GetServices().Find<TextMeasurer>())
                return m->Measure(t.GetText(), t.Style(), wrapWidth);
        return TextMeasurer::Estimate(t.GetText(), t.Style(), wrapWidth);
    }
}

float Text::PreferredWidth() const { return Measure(*this, 0).x; }

float Text::PreferredHeight() const
{
    float wrap = 0;
    if (_style.horizontalOverflow == HorizontalWrap::Wrap && GetObject())
        wrap = RectTransformUtility::RectSize(*GetObject()).x;
    // A width of zero or less measures unwrapped.
    return Measure(*this, wrap > 0 ? wrap : 0).y;
}

} // namespace wp
