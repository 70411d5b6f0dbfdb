#pragma once
#include "app/ads/AdsManager.h"

// Lets a test stand in for a full-screen ad that is up, without driving one through the service.
struct AdsManagerPeer {
    static void SetAdsShowing(AdsManager& m, bool showing) { m._isAdsShowing = showing; }
    static void SetPendingInterstitial(AdsManager& m, AdsManager::Action callback) { m._actionFullAds = std::move(callback); }
};
