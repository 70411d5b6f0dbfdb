#pragma once
#include "engine/core/Runtime.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace wp {
class CanvasGroup;
}

// Small helpers shared by every view.
class FrameWorkUtility {
public:
    // The one show/hide switch of views and view parts: opacity 1 and touches on, or opacity 0
    // and touches off (click-through). The object stays enabled, so its per-frame work goes on.
    static void SetActive(wp::CanvasGroup* group, bool active);

    // count items of the list in random order: every item gets a fresh random key, the list is
    // sorted by key and the first count items are taken (all of them when count is larger).
    template <typename T>
    static std::vector<T> PickRandom(const std::vector<T>& list, int count)
    {
        auto& rng = wp::Runtime::Current().Rng();
        std::vector<std::pair<float, size_t>> keyed;
        keyed.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            keyed.emplace_back(rng.Value(), i);
        std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
        size_t n = count < 0 ? 0 : std::min(list.size(), static_cast<size_t>(count));
        std::vector<T> out;
        out.reserve(n);
        for (size_t i = 0; i < n; ++i)
            out.push_back(list[keyed[i].second]);
        return out;
    }
};
