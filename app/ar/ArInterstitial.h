#pragma once
#include "app/ads/AdsManager.h"

#include <functional>
#include <string>

// Runs then() once the interstitial at this placement is done; at once when no ad manager runs.
inline void ArInterstitial(const std::string& placement, bool canShowNative, std::function<void()> then)
{
    AdsManager::AfterInterstitial(placement, std::move(then), { .canShowNative = canShowNative });
}
