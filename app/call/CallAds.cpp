#include "app/call/CallAds.h"

#include "app/ads/AdsManager.h"
#include "app/ads/AppOpenAdManager.h"

void CallAds::AfterReward(std::function<void()> then)
{
    if (auto* ads = AdsManager::Find())
        ads->ShowRewardVideo(std::move(then), "");
    else if (then)
        then();
}

bool CallAds::FullScreenAdShowing()
{
    // A shown interstitial or rewarded ad keeps its callback until it closes.
    if (AdsManager::Find() && AdsManager::Get().IsWaitingForFullScreenAd())
        return true;
    return AppOpenAdManager::Find() && AppOpenAdManager::Get().isShowingAd;
}
