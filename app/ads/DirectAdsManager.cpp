/*
 * Puts this component up as the surviving DirectAdsManager instance and withdraws it from the
 * runtime's services on destruction. ShowAdInter runs the caller's action synchronously, before it
 * returns, and accepts an empty one.
 */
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
    ProvideSurvivingInstance(this);
}

void DirectAdsManager::OnDestroy()
{
    GetRuntime().GetServices().Withdraw<DirectAdsManager>(this);
}

void DirectAdsManager::ShowAdInter(std::function<void()> action)
{
    if (doneAdsInterval)
        wp::Log::Error("Interstitial ad is not ready yet.");
    if (action)
        action();
}
