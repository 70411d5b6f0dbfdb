#include "app/ads/DirectAdsManager.h"

#include "app/ads/AdsManager.h"
#include "app/ads/AppOpenAdManager.h"
#include "app/ads/RemoteConfigControl.h"
#include "app/data/AppSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AdNetworkService.h"
#include "framework/SurvivingInstance.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kDefaultAdsInterval = 25;
}

DirectAdsManager::DirectAdsManager()
    : isDebug(AppSettings::Current().AdsDebug)
    , AppID(AppSettings::Current().DirectAppId)
    , InterAdUnitId(AppSettings::Current().DirectInterAdUnitId)
{
}

void DirectAdsManager::Awake()
{
    if (!ProvideSurvivingInstance(this))
        return;
    wp::Log::Info("Direct ad network initialised");
    if (!isDebug)
        LoadInterstitialAd();
}

void DirectAdsManager::OnDestroy()
{
    GetRuntime().GetServices().Withdraw<DirectAdsManager>(this);
}

wp::AdNetworkService* DirectAdsManager::Network()
{
    auto* network = GetRuntime().GetServices().Get<wp::AdNetworkService>();
    if (!network || network == _connected)
        return network;
    _connections.clear();
    _connected = network;
    auto& e = network->directInterstitialEvents;
    auto mine = [this](const std::string& id) { return id == InterAdUnitId; };
    _connections.push_back(e.loaded.Connect([this, mine](const std::string& id, const wp::AdInfo&) {
        if (mine(id))
            OnLoaded();
    }));
    _connections.push_back(e.loadFailed.Connect([this, mine](const std::string& id, const wp::AdError& error) {
        if (mine(id))
            OnLoadFailed(error.message);
    }));
    _connections.push_back(e.hidden.Connect([this, mine](const std::string& id, const wp::AdInfo&) {
        if (mine(id))
            OnClosedOrFailed();
    }));
    _connections.push_back(e.displayFailed.Connect([this, mine](const std::string& id, const wp::AdError&, const wp::AdInfo&) {
        if (mine(id))
            OnClosedOrFailed();
    }));
    return network;
}

void DirectAdsManager::LoadInterstitialAd()
{
    auto* network = Network();
    if (!network)
        return;
    network->DestroyDirectInterstitial(InterAdUnitId);
    network->LoadDirectInterstitial(InterAdUnitId);
}

void DirectAdsManager::OnLoaded() { interstitialRetryAttempt = 0; }

void DirectAdsManager::OnLoadFailed(const std::string& message)
{
    wp::Log::Error("interstitial ad failed to load an ad with error : {}", message);
    ++interstitialRetryAttempt;
    After(static_cast<float>(AdsManager::RetryDelay(interstitialRetryAttempt)), [this] { LoadInterstitialAd(); },
        wp::Clock::Game);
}

bool DirectAdsManager::TryShow(std::function<void()>& action)
{
    auto* network = Network();
    if (!network || !network->CanShowDirectInterstitial(InterAdUnitId)) {
        wp::Log::Error("Interstitial ad is not ready yet.");
        return false;
    }
    AppOpenAdManager::ResumeFromAds = true;
    doneAdsInterval = false;
    _actionFullAds = std::move(action);
    network->ShowDirectInterstitial(InterAdUnitId);
    return true;
}

void DirectAdsManager::ShowAdInter(std::function<void()> action)
{
    if (doneAdsInterval && TryShow(action))
        return;
    if (action)
        action();
}

void DirectAdsManager::ShowAdInterAsAOA(std::function<void()> action)
{
    if (TryShow(action))
        return;
    if (action)
        action();
}

void DirectAdsManager::OnClosedOrFailed()
{
    if (auto action = std::exchange(_actionFullAds, {})) {
        action();
        SetAdsInterval();
    }
    AppOpenAdManager::ResumeFromAds = false;
    After(0.5f, [this] { LoadInterstitialAd(); }, wp::Clock::Game);
}

void DirectAdsManager::SetAdsInterval()
{
    doneAdsInterval = false;
    StartRoutine(IntervalWait());
}

wp::Routine DirectAdsManager::IntervalWait()
{
    int seconds = RemoteConfigControl::instance ? RemoteConfigControl::instance->ads_interval : kDefaultAdsInterval;
    co_await wp::WaitSecondsRealtime(seconds);
    doneAdsInterval = true;
}
