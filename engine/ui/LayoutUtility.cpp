/*
 * Combines the layout wishes of all enabled sources on one object into a min, preferred and
 * flexible size per axis. Property settles a single value for the one-size queries, while Sizes
 * settles all three in one walk with the same rules, so the two must be changed together. The code
 * only reads what the sources currently report; it does not run their CalculateLayoutInput steps.
 */
#include "engine/ui/LayoutUtility.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/LayoutElementSource.h"
#include "engine/ui/UiCast.h"

#include <algorithm>
#include <climits>

namespace wp {

namespace {
    // Returns the fallback when no enabled source has an opinion. With 80 at priority 0, and 50
    // and 60 at priority 1, the result is 60: the first priority 1 value replaces 80, and the tie
    // then takes the larger.
    template <typename Get>
    float Property(const Object& object, Get get, float fallback)
    {
        float value = fallback;
        int best = INT_MIN;
        for (auto& c : object.Components()) {
            auto* src = UiCast<LayoutElementSource>(c.get());
            if (!src || !c->Enabled())
                continue;
            int priority = src->LayoutPriority();
            if (priority < best)
                continue;
            float v = get(*src);
            // This must come before best is raised; otherwise a high-priority source without an
            // opinion would shut out a lower one that has a size.
            if (v < 0)
                continue;
            if (priority > best) {
                value = v;
                best = priority;
            } else if (v > value) {
                value = v;
            }
        }
        return value;
    }
}

LayoutSizes LayoutUtility::Sizes(const Object& object, int axis)
{
    // Each property goes to the highest priority that has an opinion on it.
    float values[3] { 0, 0, 0 };
    // Kept per property, since one source may win the min size while another wins the preferred
    // size.
    int best[3] { INT_MIN, INT_MIN, INT_MIN };
    for (auto& c : object.Components()) {
        auto* src = UiCast<LayoutElementSource>(c.get());
        if (!src || !c->Enabled())
            continue;
        int priority = src->LayoutPriority();
        float v[3] = { axis == 0 ? src->MinWidth() : src->MinHeight(), axis == 0 ? src->PreferredWidth() : src->PreferredHeight(),
            axis == 0 ? src->FlexibleWidth() : src->FlexibleHeight() };
        for (int k = 0; k < 3; ++k) {
            if (v[k] < 0 || priority < best[k])
                continue;
            if (priority > best[k]) {
                values[k] = v[k];
                best[k] = priority;
            } else if (v[k] > values[k]) {
                values[k] = v[k];
            }
        }
    }
    // A min of 120 with a preferred of 100 reports 120 for both, matching PreferredSize.
    return { values[0], std::max(values[0], values[1]), values[2] };
}

float LayoutUtility::MinSize(const Object& object, int axis)
{
    return axis == 0 ? Property(object, [](auto& s) { return s.MinWidth(); }, 0)
                     : Property(object, [](auto& s) { return s.MinHeight(); }, 0);
}

float LayoutUtility::PreferredSize(const Object& object, int axis)
{
    float preferred = axis == 0 ? Property(object, [](auto& s) { return s.PreferredWidth(); }, 0)
                                : Property(object, [](auto& s) { return s.PreferredHeight(); }, 0);
    return std::max(MinSize(object, axis), preferred);
}

float LayoutUtility::FlexibleSize(const Object& object, int axis)
{
    return axis == 0 ? Property(object, [](auto& s) { return s.FlexibleWidth(); }, 0)
                     : Property(object, [](auto& s) { return s.FlexibleHeight(); }, 0);
}

// One enabled source asking to be skipped is enough; priority plays no part here.
bool LayoutUtility::IgnoresLayout(const Object& object)
{
    for (auto& c : object.Components())
        if (auto* src = UiCast<LayoutElementSource>(c.get()); src && c->Enabled() && src->IgnoreLayout())
            return true;
    return false;
}

} // namespace wp
