/*
 * Runs an interstitial and a collapsible banner on the direct ad network. Network() finds the
 * service and connects the interstitial handlers when it meets a new one; banner handlers are
 * connected with each banner request. An interstitial is loaded ahead, shown on request, and when
 * it closes or fails to show, the caller's waiting action runs and the next load is scheduled.
 * doneAdsInterval holds back ShowAdInter and doneCollapInterval holds back ReloadBanner, each
 * until a real-time wait ends. Failed loads are retried after a delay based on the failures so
 * far.
 */
#include "app/ads/DirectAdsManager.h"

#include "app/ads/AdRetry.h"
#include "app/ads/AppOpenAdManager.h"
#include "app/ads/RemoteConfigControl.h"
#include "app/data/AppSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AdNetworkService.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/AttributionService.h"
#include "framework/SurvivingInstance.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace {

constexpr int kDefaultAdsInterval = 25;

// Gives the wait in seconds for both interstitials and banner reloads, 25 when there is no
// RemoteConfigControl. It is read when a wait begins, so a changed setting counts from the next
// wait.
int AdsInterval()
{
    return RemoteConfigControl::Find() ? RemoteConfigControl::Get().ads_interval : kDefaultAdsInterval;
}

// A value in a "{0}" format: the shortest text that reads back as the same double.
std::string ValueText(double value)
{
    // For example, 0.0000012 gives "1.2e-06" and then "1.2E-06", while 0.0125 has no exponent and
    // stays as it is.
    std::string text = fmt::format("{}", value);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

} // namespace

DirectAdsManager::DirectAdsManager()
    : isDebug(AppSettings::Current().AdsDebug)
    , AppID(AppSettings::Current().DirectAppId)
    , InterAdUnitId(AppSettings::Current().DirectInterAdUnitId)
    , BannerAdUnitId(AppSettings::Current().DirectBannerAdUnitId)
    , AttributionCode(AppSettings::Current().DirectAttributionCode)
{
}

void DirectAdsManager::Awake()
{
    // A duplicate stops here and so never requests an ad from Awake.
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
    auto* network = GetRuntime().GetServices().Find<wp::AdNetworkService>();
    // The usual case: the handlers are already connected to this service. A different service
    // pointer falls through, and the old connections are dropped before new ones are made, so
    // events are not handled twice.
    if (!network || network == _connected)
        return network;
    _connections.clear();
    _connected = network;
    auto& e = network->directInterstitialEvents;
    // The events carry an ad unit id, so each handler lets through only those of this
    // interstitial.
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
    // The previous interstitial is released first, so a used ad is not kept beside the new one.
    network->DestroyDirectInterstitial(InterAdUnitId);
    network->LoadDirectInterstitial(InterAdUnitId);
}

void DirectAdsManager::OnLoaded() { interstitialRetryAttempt = 0; }

void DirectAdsManager::OnLoadFailed(const std::string& message)
{
    wp::Log::Error("interstitial ad failed to load an ad with error : {}", message);
    // The count goes up before the delay is worked out, so the first failure asks for Delay(1) and
    // the second for Delay(2). OnLoaded sets it back to 0.
    ++interstitialRetryAttempt;
    After(static_cast<float>(AdRetry::Delay(interstitialRetryAttempt)), [this] { LoadInterstitialAd(); },
        wp::Clock::Game);
}

// Takes over action only when it returns true. On false, action is left untouched, and the caller
// must run it itself so that the game goes on.
bool DirectAdsManager::TryShow(std::function<void()>& action)
{
    auto* network = Network();
    if (!network || !network->CanShowDirectInterstitial(InterAdUnitId)) {
        wp::Log::Error("Interstitial ad is not ready yet.");
        return false;
    }
    // Set before the ad opens, so that coming back from it does not make AppOpenAdManager show an
    // app-open ad on top.
    AppOpenAdManager::ResumeFromAds = true;
    doneAdsInterval = false;
    _actionFullAds = std::move(action);
    network->ShowDirectInterstitial(InterAdUnitId);
    return true;
}

void DirectAdsManager::ShowAdInter(std::function<void()> action)
{
    // The interval is tested first, so during the wait the network is not asked and action runs at
    // once.
    if (doneAdsInterval && TryShow(action))
        return;
    if (action)
        action();
}

// Does not look at doneAdsInterval, so it can show an ad during the wait. A successful show still
// clears that flag in TryShow.
void DirectAdsManager::ShowAdInterAsAOA(std::function<void()> action)
{
    if (TryShow(action))
        return;
    if (action)
        action();
}

void DirectAdsManager::OnClosedOrFailed()
{
    // The member is emptied before the action runs, so a further closed or failed event finds
    // nothing to run a second time.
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
    // Real time, so the wait also runs on while game time stands still.
    co_await wp::WaitSecondsRealtime(AdsInterval());
    doneAdsInterval = true;
}

// ---------------------------------------------------------------- the collapsible banner

void DirectAdsManager::SetCollapInterval()
{
    doneCollapInterval = false;
    StartRoutine(CollapIntervalWait());
}

wp::Routine DirectAdsManager::CollapIntervalWait()
{
    co_await wp::WaitSecondsRealtime(AdsInterval());
    doneCollapInterval = true;
}

void DirectAdsManager::CreateBannerView()
{
    auto* network = Network();
    if (!network)
        return;
    // Only one view exists at a time, and an existing one is destroyed before its successor is
    // created.
    if (_bannerView)
        DestroyBanner();
    network->CreateDirectBanner(BannerAdUnitId);
    _bannerView = true;
    // A new view is shown; it starts hidden until its ad is asked for.
    _bannerShown = true;
    // HideBanner returns early unless _bannerShown is set, which is why the flag is raised just
    // before: without it the network would not be told to hide the new view.
    HideBanner();
}

void DirectAdsManager::LoadBannerAds()
{
    if (isDebug)
        return;
    // Log readers look for this file's error-level progress lines, marks and all.
    wp::Log::Error("================== Show COLLAP");
    auto* network = Network();
    if (!network)
        return;
    // An existing view is kept and only gets a new ad request. Its handlers are dropped here and
    // connected again in LoadBannerRequest.
    if (_bannerView)
        _bannerConnections.clear();
    else
        CreateBannerView();
    wp::Log::Info("Loading banner ad.");
    LoadBannerRequest(*network);
}

void DirectAdsManager::ReloadBanner()
{
    DestroyBanner();
    // The old banner is already destroyed at this point, so in debug mode or during the interval
    // no banner is left on screen.
    if (isDebug || !doneCollapInterval)
        return;
    auto* network = Network();
    if (!network)
        return;
    CreateBannerView();
    LoadBannerRequest(*network);
}

void DirectAdsManager::LoadBannerRequest(wp::AdNetworkService& network)
{
    network.LoadDirectBanner(BannerAdUnitId, { { "collapsible", "bottom" } });
    SubscribeBanner(network);
    // A new view is still hidden here and has to be shown. One already on screen just receives its
    // next ad.
    if (!_bannerShown) {
        network.ShowDirectBanner(BannerAdUnitId);
        _bannerShown = true;
        isBannerShowing = true;
    }
}

void DirectAdsManager::SubscribeBanner(wp::AdNetworkService& network)
{
    // Runs with each request, so the old handlers must go first; otherwise one event would be
    // handled several times.
    _bannerConnections.clear();
    auto& e = network.directBannerEvents;
    auto mine = [this](const std::string& id) { return id == BannerAdUnitId; };
    _bannerConnections.push_back(e.loaded.Connect([this, mine](const std::string& id, const wp::AdInfo&) {
        if (mine(id))
            OnBannerLoaded();
    }));
    _bannerConnections.push_back(e.loadFailed.Connect([this, mine](const std::string& id, const wp::AdError& error) {
        if (mine(id))
            OnBannerLoadFailed(error.message);
    }));
    _bannerConnections.push_back(e.revenuePaid.Connect([this, mine](const std::string& id, const wp::AdInfo& info) {
        if (mine(id))
            OnAdPaid(info.revenue);
    }));
    _bannerConnections.push_back(e.opened.Connect([this, mine](const std::string& id, const wp::AdInfo&) {
        if (mine(id))
            OnBannerOpened();
    }));
}

void DirectAdsManager::DestroyBanner()
{
    if (!_bannerView)
        return;
    wp::Log::Info("Destroying banner ad.");
    // Disconnected before the view is destroyed, so events raised by its removal no longer reach
    // the handlers.
    _bannerConnections.clear();
    if (auto* network = Network())
        network->DestroyDirectBanner(BannerAdUnitId);
    _bannerView = false;
    // Nothing of it is on screen any more.
    _bannerShown = false;
    isBannerShowing = false;
}

void DirectAdsManager::ShowBanner()
{
    // Without a view there is nothing to show, and _bannerShown must not be set, since
    // LoadBannerRequest relies on it to decide whether to show the banner.
    if (_bannerShown || !_bannerView)
        return;
    if (auto* network = Network())
        network->ShowDirectBanner(BannerAdUnitId);
    _bannerShown = true;
    isBannerShowing = true;
}

void DirectAdsManager::HideBanner()
{
    if (!_bannerShown)
        return;
    isBannerShowing = false;
    _bannerShown = false;
    if (auto* network = Network())
        network->HideDirectBanner(BannerAdUnitId);
}

void DirectAdsManager::OnBannerLoaded()
{
    bannerRetryAttempt = 0;
    // One banner at the bottom: the mediation one makes way (the ads manager listens).
    bannerLoaded.Emit();
}

void DirectAdsManager::OnBannerLoadFailed(const std::string& message)
{
    wp::Log::Error("================================Banner view failed to load an ad with error : {}", message);
    ++bannerRetryAttempt;
    // The retry goes through ReloadBanner, so it builds a new view rather than asking the failed
    // one again.
    After(static_cast<float>(AdRetry::Delay(bannerRetryAttempt)), [this] { ReloadBanner(); }, wp::Clock::Game);
}

void DirectAdsManager::OnBannerOpened()
{
    wp::Log::Error("================================OPEN");
    // No reload for ads_interval seconds after the user opened the banner.
    SetCollapInterval();
}

void DirectAdsManager::OnAdPaid(double value)
{
    // Reporting runs inside the network's event, so a std::exception is logged here instead of
    // passing into the code that raised it.
    try {
        auto* network = Network();
        // Without a network the response is default-made, and the revenue is still reported, with
        // the response's default adapter and source names.
        wp::DirectBannerResponse response = network ? network->DirectBannerResponseInfo(BannerAdUnitId) : wp::DirectBannerResponse {};
        std::vector<wp::AnalyticsParameter> parameters {
            { "ad_platform", response.adapterClassName },
            { "ad_source", response.adSourceName },
            { "ad_unit_name", std::string() },
            { "ad_format", std::string("BANNER") },
            { "value", value },
            { "currency", std::string("USD") },
        };
        if (auto* analytics = GetRuntime().GetServices().Find<wp::AnalyticsService>()) {
            // The same parameters go out under two event names, with value as a number. The
            // attribution report below carries it both as a number and as text.
            analytics->LogEvent("ad_impression", parameters);
            analytics->LogEvent("ad_impression_abi", parameters);
        }
        wp::AdRevenueReport report;
        report.network = response.adSourceName;
        report.mediationNetwork = AttributionCode;
        report.revenue = value;
        report.currency = "USD";
        report.parameters = {
            { "ad_platform", response.adapterClassName },
            { "ad_source", response.adSourceName },
            { "ad_unit_name", "" },
            { "ad_format", "BANNER" },
            { "placement", "" },
            { "value", ValueText(value) },
            { "currency", "USD" },
        };
        if (auto* attribution = GetRuntime().GetServices().Find<wp::AttributionService>())
            attribution->LogAdRevenue(report);
    } catch (const std::exception& e) {
        wp::Log::Error("Banner revenue report failed: {}", e.what());
    }
}
