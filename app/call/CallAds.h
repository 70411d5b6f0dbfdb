#pragma once
#include <functional>
#include <string>

// The call flow's use of the mediation ad manager (interstitials go through
// AdsManager::AfterInterstitial).
class CallAds {
public:
    // then() runs when the user has earned the reward of a rewarded ad; never when no ad is
    // watched to its end.
    static void AfterReward(std::function<void()> then);
    // A full-screen ad (interstitial, rewarded or app-open) is up.
    static bool FullScreenAdShowing();
};
