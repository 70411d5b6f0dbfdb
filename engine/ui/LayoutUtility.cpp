#include "engine/ui/LayoutUtility.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/LayoutElementSource.h"

#include <algorithm>
#include <climits>

namespace wp {

namespace {
    template <typename Get>
    float Property(const Object& object, Get get, float fallback)
    {
        float value = fallback;
        int best = INT_MIN;
        for (auto& c : object.Components()) {
            auto* src = dynamic_cast<LayoutElementSource*>(c.get());
            if (!src || !c->Enabled())
                continue;
            int priority = src->LayoutPriority();
            if (priority < best)
                continue;
            float v = get(*src);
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

bool LayoutUtility::IgnoresLayout(const Object& object)
{
    for (auto& c : object.Components())
        if (auto* src = dynamic_cast<LayoutElementSource*>(c.get()); src && c->Enabled() && src->IgnoreLayout())
            return true;
    return false;
}

} // namespace wp
