#pragma once
#include <functional>
#include <string>

// The call flow's use of the mediation ad manager. Both run their action at once when no ad
// manager runs (a scene without ads, the tests of the call views).
class CallAds {
public:
    // then() runs exactly once: after the interstitial at this placement, or at once.
    static void AfterInterstitial(const std::string& placement, std::function<void()> then);
    // then() runs when the user has earned the reward of a rewarded ad; never when no ad is
    // watched to its end.
    static void AfterReward(std::function<void()> then);
    // A full-screen ad (interstitial, rewarded or app-open) is up.
    static bool FullScreenAdShowing();
};
