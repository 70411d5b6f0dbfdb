#include "app/call/CallAds.h"

#include "app/ads/AdsManager.h"
#include "app/ads/AppOpenAdManager.h"

void CallAds::AfterReward(std::function<void()> then)
{
    if (AdsManager::instance)
        AdsManager::instance->ShowRewardVideo(std::move(then), "");
    else if (then)
        then();
}

bool CallAds::FullScreenAdShowing()
{
    // A shown interstitial or rewarded ad keeps its callback until it closes.
    if (AdsManager::instance && AdsManager::instance->IsWaitingForFullScreenAd())
        return true;
    return AppOpenAdManager::instance && AppOpenAdManager::instance->isShowingAd;
}
