#include "app/ads/DirectAdsManager.h"

#include "app/data/AppSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "framework/SurvivingInstance.h"

DirectAdsManager::DirectAdsManager()
    : isDebug(AppSettings::Current().AdsDebug)
{
}

void DirectAdsManager::Awake()
{
    ClaimSurvivingInstance(this, instance);
}

void DirectAdsManager::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void DirectAdsManager::ShowAdInter(std::function<void()> action)
{
    if (doneAdsInterval)
        wp::Log::Error("Interstitial ad is not ready yet.");
    if (action)
        action();
}
