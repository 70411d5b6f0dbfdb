#include "app/ads/AdsManager.h"

#include "engine/platform/Reachability.h"

#include "app/ads/AnalyticsManager.h"
#include "app/ads/AppOpenAdManager.h"
#include "app/ads/DirectAdsManager.h"
#include "app/ads/NativeFullScreen.h"
#include "app/ads/RemoteConfigControl.h"
#include "app/data/AppSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/AttributionService.h"
#include "engine/platform/Knobs.h"
#include "engine/platform/Toasts.h"
#include "engine/ui/Canvas.h"
#include "framework/SurvivingInstance.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <fmt/format.h>

namespace {

constexpr int kDefaultAdsInterval = 25;

// The text a revenue has in a "{0}" format: the shortest form that reads back as the same
// double, with an upper-case exponent mark.
std::string RevenueText(double value)
{
    std::string text = fmt::format("{}", value);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

std::string LowerFirst(std::string text)
{
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

double AdsManager::RetryDelay(int n) { return std::pow(2.0, std::min(6, std::max(0, n))); }

// ---------------------------------------------------------------- start

AdsManager::AdsManager()
{
    const auto& settings = AppSettings::Current();
    isDebug = settings.AdsDebug;
    InterstitialAdUnitId = settings.InterstitialAdUnitId;
    RewardedAdUnitId = settings.RewardedAdUnitId;
    BannerAdUnitId = settings.BannerAdUnitId;
    MrecAdUnitId = settings.MrecAdUnitId;
    MediationPlatformName = settings.MediationPlatformName;
    AttributionMediationNetwork = settings.MediationAttributionCode;
}

void AdsManager::Awake()
{
    if (!ClaimSurvivingInstance(this, instance))
        return;
    // The static slots belong to one run; tests start several runtimes in one process.
    GetRuntime().AddResetHook([] {
        actionRewarded = nullptr;
        actionFullAds = nullptr;
        forceAdsPosition.clear();
        rewardAdsPosition.clear();
        // Set by this manager too, so it ends with the run even without an app-open manager.
        AppOpenAdManager::ResumeFromAds = false;
    });

    if (isDebug)
        return;
    auto* service = Service();
    if (!service) {
        wp::Log::Error("No ad service: ads stay off for this run");
        return;
    }
    _connectedService = service;
    _initializedConnection = service->initialized.Connect([this] { OnSdkInitialized(); });
    service->Initialize();
    if (GetRuntime().Prefs().HasKey("Rate"))
        SetDone();
}

void AdsManager::OnDestroy()
{
    // Events of a destroyed manager go nowhere, even before its memory goes.
    _initializedConnection = {};
    _interstitialConnections.clear();
    _rewardedConnections.clear();
    _bannerConnections.clear();
    _mrecConnections.clear();
    if (instance == this)
        instance = nullptr;
}

void AdsManager::OnSdkInitialized()
{
    wp::Log::Info("Ad service initialized");
    _sdkInitialized = true;
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
    InitializeMRecAds();
}

wp::AdService* AdsManager::Service() const
{
    if (_connectedService)
        return _connectedService;
    return GetRuntime().GetServices().Get<wp::AdService>();
}

void AdsManager::Invoke(void (AdsManager::*method)(), double seconds)
{
    After(static_cast<float>(seconds), [this, method] { (this->*method)(); }, wp::Clock::Game);
}

// ---------------------------------------------------------------- set-up per format

void AdsManager::InitializeInterstitialAds()
{
    auto* s = Service();
    if (!s)
        return;
    // A second initialised event (after ReinitAdSdk) must not double every handler.
    _interstitialConnections.clear();
    auto& ev = s->interstitialEvents;
    _interstitialConnections.push_back(ev.loaded.Connect([this](const std::string&, const wp::AdInfo&) { OnInterstitialLoaded(); }));
    _interstitialConnections.push_back(ev.loadFailed.Connect([this](const std::string&, const wp::AdError&) { OnInterstitialLoadFailed(); }));
    _interstitialConnections.push_back(ev.displayed.Connect([this](const std::string&, const wp::AdInfo&) { OnInterstitialDisplayed(); }));
    _interstitialConnections.push_back(ev.displayFailed.Connect([this](const std::string&, const wp::AdError& e, const wp::AdInfo&) { OnInterstitialDisplayFailed(e); }));
    _interstitialConnections.push_back(ev.clicked.Connect([this](const std::string&, const wp::AdInfo&) { OnInterstitialClicked(); }));
    _interstitialConnections.push_back(ev.hidden.Connect([this](const std::string&, const wp::AdInfo&) { OnInterstitialHidden(); }));
    _interstitialConnections.push_back(ev.revenuePaid.Connect([this](const std::string&, const wp::AdInfo& i) { ReportRevenue(i); }));
    LoadInterstitial();
}

void AdsManager::InitializeRewardedAds()
{
    auto* s = Service();
    if (!s)
        return;
    _rewardedConnections.clear();
    auto& ev = s->rewardedEvents;
    _rewardedConnections.push_back(ev.loaded.Connect([this](const std::string&, const wp::AdInfo&) { OnRewardedLoaded(); }));
    _rewardedConnections.push_back(ev.loadFailed.Connect([this](const std::string&, const wp::AdError&) { OnRewardedLoadFailed(); }));
    _rewardedConnections.push_back(ev.displayed.Connect([this](const std::string&, const wp::AdInfo&) { OnRewardedDisplayed(); }));
    _rewardedConnections.push_back(ev.displayFailed.Connect([this](const std::string&, const wp::AdError&, const wp::AdInfo&) { OnRewardedDisplayFailed(); }));
    _rewardedConnections.push_back(ev.clicked.Connect([this](const std::string&, const wp::AdInfo&) { OnRewardedClicked(); }));
    _rewardedConnections.push_back(ev.hidden.Connect([this](const std::string&, const wp::AdInfo&) { OnRewardedHidden(); }));
    _rewardedConnections.push_back(ev.revenuePaid.Connect([this](const std::string&, const wp::AdInfo& i) { ReportRevenue(i); }));
    _rewardedConnections.push_back(ev.rewardReceived.Connect([this](const std::string&, const wp::AdReward&, const wp::AdInfo&) { OnRewardReceived(); }));
    Invoke(&AdsManager::LoadRewardedAd, 0.3);
}

void AdsManager::InitializeBannerAds()
{
    if (isDebug)
        return;
    auto* s = Service();
    if (!s)
        return;
    _bannerConnections.clear();
    auto& ev = s->bannerEvents;
    _bannerConnections.push_back(ev.loaded.Connect([this](const std::string& id, const wp::AdInfo&) { OnBannerLoaded(id); }));
    _bannerConnections.push_back(ev.loadFailed.Connect([this](const std::string&, const wp::AdError& e) { OnBannerLoadFailed(e); }));
    _bannerConnections.push_back(ev.revenuePaid.Connect([this](const std::string&, const wp::AdInfo& i) { ReportRevenue(i); }));
    Invoke(&AdsManager::DelayInitBanner, 0.5);
}

void AdsManager::InitializeMRecAds()
{
    auto* s = Service();
    if (!s)
        return;
    _mrecConnections.clear();
    screenDensity = s->ScreenDensity();
    if (screenDensity <= 0)
        screenDensity = 1;
    mrecBottomX = ScreenWidthPixels() / (2 * screenDensity) - 150;
    mrecBottomY = 0.88f * ScreenHeightPixels() / screenDensity - 250;
    auto& ev = s->mrecEvents;
    _mrecConnections.push_back(ev.loaded.Connect([this](const std::string&, const wp::AdInfo&) { OnMrecLoaded(); }));
    _mrecConnections.push_back(ev.loadFailed.Connect([this](const std::string&, const wp::AdError&) { OnMrecLoadFailed(); }));
    _mrecConnections.push_back(ev.clicked.Connect([](const std::string&, const wp::AdInfo&) { }));
    _mrecConnections.push_back(ev.revenuePaid.Connect([this](const std::string&, const wp::AdInfo& i) { ReportRevenue(i); }));
    wp::Log::Info("InitializeMRecAds");
    Invoke(&AdsManager::DelayInitMrecs, 1.0);
}

void AdsManager::CheckBanner() { InitializeBannerAds(); }

void AdsManager::CheckMRECS() { InitializeMRecAds(); }

// ---------------------------------------------------------------- loading

void AdsManager::LoadInterstitial()
{
    wp::Log::Info("Load Full Ads");
    auto* s = Service();
    if (!s || !s->IsInitialized()) {
        ++interstitialRetryAttempt;
        Invoke(&AdsManager::LoadInterstitial, RetryDelay(interstitialRetryAttempt));
        return;
    }
    if (s->IsInterstitialReady(InterstitialAdUnitId)) {
        wp::Log::Info("Load Full Ads - AdsIsReady - Not Load");
        return;
    }
    s->LoadInterstitial(InterstitialAdUnitId);
    tracking_timeLoadAds = SecondsSinceStart();
}

void AdsManager::LoadRewardedAd()
{
    auto* s = Service();
    if (s && s->IsInitialized() && !s->IsRewardedAdReady(RewardedAdUnitId))
        s->LoadRewardedAd(RewardedAdUnitId);
}

void AdsManager::DelayInitBanner()
{
    auto* s = Service();
    if (!s)
        return;
    s->CreateBanner(BannerAdUnitId, wp::AdViewPosition::BottomCenter);
    s->SetBannerExtraParameter(BannerAdUnitId, "adaptive_banner", "false");
    // The service takes the width in points: the whole screen width.
    s->SetBannerWidth(BannerAdUnitId, ScreenWidthPixels() / (screenDensity > 0 ? screenDensity : 1));
}

void AdsManager::DelayInitMrecs()
{
    _mrecLoaded = false;
    if (auto* s = Service())
        s->CreateMRec(MrecAdUnitId, wp::AdViewPosition::BottomCenter);
}

void AdsManager::TryInitAndRequestAd()
{
    ReinitAdSdk();
    LoadRewardedAd();
    LoadInterstitial();
}

void AdsManager::ReinitAdSdk()
{
    // Debug mode never starts the service, so neither does a re-try.
    if (isDebug)
        return;
    auto* s = Service();
    if (s && CheckInternet() && !s->IsInitialized())
        s->Initialize();
}

// ---------------------------------------------------------------- pacing

bool AdsManager::IsDone() const { return GetRuntime().Prefs().HasKey("done_ads"); }

void AdsManager::SetDone()
{
    auto& prefs = GetRuntime().Prefs();
    if (prefs.HasKey("done_ads"))
        return;
    prefs.SetInt("done_ads", 1);
    prefs.Save();
}

void AdsManager::SetAdsInterval() { StartIntervalWait(); }

void AdsManager::CheckResetAdsInterval()
{
    if (!isAdsShowing)
        return;
    wp::Log::Info("Reset AdsShowing");
    isAdsShowing = false;
    SetAdsInterval();
}

void AdsManager::StartIntervalWait()
{
    doneAdsInterval = false;
    StartRoutine(IntervalWait());
}

wp::Routine AdsManager::IntervalWait()
{
    int seconds = RemoteConfigControl::instance ? RemoteConfigControl::instance->ads_interval : kDefaultAdsInterval;
    co_await wp::WaitSecondsRealtime(seconds);
    doneAdsInterval = true;
}

// ---------------------------------------------------------------- interstitial

void AdsManager::ShowAdUnit(Action actionDone, const std::string& position, bool canShowNativeAd, Action hasAd,
    bool ignore_ads_interval)
{
    if (isDebug) {
        if (actionDone)
            actionDone();
        return;
    }
    wp::Log::Error("===Show Full Ads: {}", position);
    forceAdsPosition = position;
    if (!IsDone()) {
        wp::Log::Info("check_noads_{}", IsNoAds() ? "True" : "False");
        if (actionDone)
            actionDone();
        return;
    }
    canShowNative = canShowNativeAd;
    if (!doneAdsInterval && !ignore_ads_interval) {
        wp::Log::Info("miss time");
        if (actionDone)
            actionDone();
        return;
    }
    SendAttribution("af_inters_logicgame");
    auto* s = Service();
    if (s && s->IsInterstitialReady(InterstitialAdUnitId)) {
        AppOpenAdManager::ResumeFromAds = true;
        wp::Log::Info("ad ready, show ad");
        SendAttribution("af_inters_successfullyloaded");
        doneAdsInterval = false;
        actionFullAds = std::move(actionDone);
        isAdsShowing = true;
        if (hasAd)
            hasAd();
        s->ShowInterstitial(InterstitialAdUnitId, position);
        return;
    }
    if (DirectAdsManager::instance)
        DirectAdsManager::instance->ShowAdInter(std::move(actionDone));
    else if (actionDone)
        actionDone();
}

void AdsManager::RunFullScreenCallbacks()
{
    // Both slots are emptied before any callback runs, so a callback that starts the next ad
    // keeps the new callback it stores (a fresh rewarded one must wait for its own reward).
    Action full = std::move(actionFullAds);
    actionFullAds = nullptr;
    Action rewarded = std::move(actionRewarded);
    actionRewarded = nullptr;
    if (full) {
        full();
        StartIntervalWait();
    }
    if (rewarded)
        rewarded();
}

void AdsManager::OnInterstitialLoaded()
{
    interstitialRetryAttempt = 0;
    LogAdsEvent("inter_ad", "InterstitialAdLoadedEvent");
    LogAdsEvent("inter_ad", fmt::format("InterstitialAdLoadedEvent_TimeLoad_{}", SecondsSinceStart() - tracking_timeLoadAds));
}

void AdsManager::OnInterstitialLoadFailed()
{
    ++interstitialRetryAttempt;
    Invoke(&AdsManager::LoadInterstitial, RetryDelay(interstitialRetryAttempt));
    LogAdsEvent("inter_ad", "InterstitialAdLoadFailedEvent");
}

void AdsManager::OnInterstitialDisplayed() { SendAttribution("af_inters_displayed"); }

void AdsManager::OnInterstitialDisplayFailed(const wp::AdError& error)
{
    wp::Log::Info("Interstitial failed to display with error code: {}", error.message);
    RunFullScreenCallbacks();
    // No ad came up, so the user never left: the next return to the app may show its ad.
    AppOpenAdManager::ResumeFromAds = false;
    Invoke(&AdsManager::LoadInterstitial, 0.5);
    LogAdsEvent("inter_ad", "InterstitialAdShowFailedEvent");
}

void AdsManager::OnInterstitialClicked()
{
    LogAdsEvent("inter_ad", "InterstitialAdClickEvent");
    LogAdsEvent("inter_ad", "InterstitialAdClickEvent_" + forceAdsPosition);
}

void AdsManager::OnInterstitialHidden()
{
    RunFullScreenCallbacks();
    if (canShowNative)
        NativeFullScreen::Instance()->ShowAds();
    AppOpenAdManager::ResumeFromAds = false;
    Invoke(&AdsManager::LoadInterstitial, 0.5);
    LogAdsEvent("inter_ad", "InterstitialAdClosedEvent");
    LogAdsEvent("inter_ad", "InterstitialAdClosedEvent_" + forceAdsPosition);
}

// ---------------------------------------------------------------- rewarded

void AdsManager::ShowRewardVideo(Action actionDone, const std::string& position)
{
    if (isDebug) {
        if (actionDone)
            actionDone();
        return;
    }
    rewardAdsPosition = position;
    SendAttribution("af_rewarded_logicgame");
    auto* s = Service();
    if (s && s->IsRewardedAdReady(RewardedAdUnitId)) {
        AppOpenAdManager::ResumeFromAds = true;
        SendAttribution("af_rewarded_successfullyloaded");
        actionRewarded = std::move(actionDone);
        isAdsShowing = true;
        s->ShowRewardedAd(RewardedAdUnitId, position);
        return;
    }
    ShowMessage("Ads not ready yet!");
    if (CheckInternet()) {
        LogAdsEvent("reward_ad", "RewardedVideoAdNotReady_InternetReady");
    } else {
        ShowMessage("No internet connection!");
        LogAdsEvent("reward_ad", "RewardedVideoAdNotReady_InternetNotReady");
    }
}

wp::Routine AdsManager::RewardWait()
{
    co_await wp::WaitSecondsRealtime(0.2);
    if (actionRewarded) {
        Action action = std::move(actionRewarded);
        actionRewarded = nullptr;
        action();
    }
}

void AdsManager::OnRewardReceived()
{
    if (actionRewarded)
        StartRoutine(RewardWait());
    StartIntervalWait();
    LogAdsEvent("reward_ad", "RewardedVideoAdRewardedEvent");
    LogAdsEvent("reward_ad", "RewardedVideoAdRewardedEvent_" + rewardAdsPosition);
}

void AdsManager::OnRewardedHidden()
{
    Invoke(&AdsManager::LoadRewardedAd, 0.5);
    StartIntervalWait();
    AppOpenAdManager::ResumeFromAds = false;
    LogAdsEvent("reward_ad", "RewardedVideoAdDismissedEvent");
}

void AdsManager::OnRewardedDisplayed()
{
    SendAttribution("af_rewarded_displayed");
    Invoke(&AdsManager::LoadRewardedAd, 0.5);
    LogAdsEvent("reward_ad", "RewardedVideoAdDisplayedEvent");
}

void AdsManager::OnRewardedDisplayFailed()
{
    // No ad came up, so the user never left: the next return to the app may show its ad.
    AppOpenAdManager::ResumeFromAds = false;
    Invoke(&AdsManager::LoadRewardedAd, 0.5);
    LogAdsEvent("reward_ad", "RewardedVideoAdShowFailedEvent");
}

void AdsManager::OnRewardedClicked() { wp::Log::Info("Rewarded ad clicked"); }

void AdsManager::OnRewardedLoaded()
{
    rewardedRetryAttempt = 0;
    LogAdsEvent("reward_ad", "RewardedVideoAdLoadSuccessEvent");
}

void AdsManager::OnRewardedLoadFailed()
{
    ++rewardedRetryAttempt;
    Invoke(&AdsManager::LoadRewardedAd, RetryDelay(rewardedRetryAttempt));
    LogAdsEvent("reward_ad", "RewardedVideoAdLoadFailedEvent");
}

// ---------------------------------------------------------------- banner

void AdsManager::ShowBanner()
{
    wp::Log::Error("Show Banner");
    if (auto* s = Service())
        s->ShowBanner(BannerAdUnitId);
}

void AdsManager::HideBanner()
{
    wp::Log::Error("Hide Banner");
    if (auto* s = Service())
        s->HideBanner(BannerAdUnitId);
}

void AdsManager::ToggleBannerVisibility()
{
    if (isBannerShowing)
        HideBanner();
    else
        ShowBanner();
    isBannerShowing = !isBannerShowing;
}

void AdsManager::OnBannerLoaded(const std::string& adUnitId)
{
    bannerRetryAttempt = 0;
    wp::Log::Info("Banner Loaded:{}", adUnitId);
    LogAdsEvent("banner_ad", "banner_loaded");
}

void AdsManager::OnBannerLoadFailed(const wp::AdError& error)
{
    ++bannerRetryAttempt;
    Invoke(&AdsManager::DelayInitBanner, RetryDelay(bannerRetryAttempt));
    LogAdsEvent("banner_ad", "banner_load_fail", error.message);
}

// ---------------------------------------------------------------- MREC

void AdsManager::ShowMrecCommon()
{
    if (isDebug)
        return;
    bool allowed = RemoteConfigControl::instance ? RemoteConfigControl::instance->show_mrec : true;
    if (!allowed)
        return;
    if (auto* s = Service())
        s->ShowMRec(MrecAdUnitId);
}

void AdsManager::ShowMRECsCustom()
{
    ShowMrecCommon();
    if (auto* s = Service())
        s->UpdateMRecPosition(MrecAdUnitId, mrecBottomX, mrecBottomY);
}

void AdsManager::ShowMRECsBottom()
{
    ShowMrecCommon();
    if (auto* s = Service())
        s->UpdateMRecPosition(MrecAdUnitId, wp::AdViewPosition::BottomCenter);
    HideBanner();
}

void AdsManager::ShowMRECsLeft()
{
    ShowMrecCommon();
    if (auto* s = Service())
        s->UpdateMRecPosition(MrecAdUnitId, wp::AdViewPosition::CenterLeft);
    HideBanner();
}

void AdsManager::ShowMRECsCenter()
{
    ShowMrecCommon();
    if (auto* s = Service())
        s->UpdateMRecPosition(MrecAdUnitId, wp::AdViewPosition::Centered);
}

void AdsManager::ShowMRECsCenterCustom()
{
    ShowMrecCommon();
    float density = screenDensity > 0 ? screenDensity : 1;
    float y = 0.8f * ScreenHeightPixels() / density - 250;
    if (auto* s = Service())
        s->UpdateMRecPosition(MrecAdUnitId, mrecBottomX, y);
}

void AdsManager::ShowMRECsTop()
{
    ShowMrecCommon();
    if (auto* s = Service())
        s->UpdateMRecPosition(MrecAdUnitId, wp::AdViewPosition::TopCenter);
}

void AdsManager::HideMRECs()
{
    wp::Log::Info("HideMRECs");
    if (auto* s = Service())
        s->HideMRec(MrecAdUnitId);
    ShowBanner();
}

void AdsManager::HideMRECsAndShowBanner()
{
    wp::Log::Info("HideMRECsAndShowBanner");
    if (auto* s = Service())
        s->HideMRec(MrecAdUnitId);
    ShowBanner();
}

void AdsManager::OnMrecLoaded()
{
    mrecsRetryAttempt = 0;
    _mrecLoaded = true;
}

void AdsManager::OnMrecLoadFailed()
{
    _mrecLoaded = false;
    ++mrecsRetryAttempt;
    Invoke(&AdsManager::DelayInitMrecs, RetryDelay(mrecsRetryAttempt));
}

// ---------------------------------------------------------------- reporting

void AdsManager::ReportRevenue(const wp::AdInfo& info)
{
    try {
        std::vector<wp::AnalyticsParameter> parameters {
            { "ad_platform", MediationPlatformName },
            { "ad_source", info.networkName },
            { "ad_unit_name", info.adUnitId },
            { "ad_format", info.adFormat },
            { "value", info.revenue },
            { "currency", std::string("USD") },
        };
        if (auto* analytics = GetRuntime().GetServices().Get<wp::AnalyticsService>()) {
            analytics->LogEvent("ad_impression", parameters);
            analytics->LogEvent("ad_impression_abi", parameters);
        }
        wp::AdRevenueReport report;
        report.network = info.networkName;
        report.mediationNetwork = AttributionMediationNetwork;
        report.revenue = info.revenue;
        report.currency = "USD";
        report.parameters = {
            { "ad_platform", LowerFirst(MediationPlatformName) },
            { "ad_source", info.networkName },
            { "ad_unit_name", info.adUnitId },
            { "ad_format", info.adFormat },
            { "placement", info.placement },
            { "value", RevenueText(info.revenue) },
            { "currency", "USD" },
        };
        if (auto* attribution = GetRuntime().GetServices().Get<wp::AttributionService>())
            attribution->LogAdRevenue(report);
    } catch (const std::exception& e) {
        wp::Log::Error("Ad revenue report failed: {}", e.what());
    }
}

void AdsManager::LogAdsEvent(const std::string& eventName, const std::string& placement, const std::string& error)
{
    if (AnalyticsManager::instance)
        AnalyticsManager::instance->LogAdsEvent(eventName, placement, error);
}

void AdsManager::SendAttribution(const std::string& eventName)
{
    if (auto* attribution = GetRuntime().GetServices().Get<wp::AttributionService>())
        attribution->SendEvent(eventName, {});
}

// ---------------------------------------------------------------- helpers

void AdsManager::ShowMessage(const std::string& msg)
{
    if (auto* toasts = GetRuntime().GetServices().Get<wp::Toasts>())
        toasts->Show(msg);
    else
        wp::Log::Warning("No toast service for: {}", msg);
}

bool AdsManager::CheckInternet() const
{
    return wp::HasInternet(GetRuntime().GetServices().Get<wp::Reachability>());
}

bool AdsManager::IsNoAds() const { return GetRuntime().Prefs().GetInt("Noads", 0) != 0; }

// The ad views are laid out on the reference canvas, so its units are the pixels the ad service
// places them in.
float AdsManager::ScreenWidthPixels() const { return wp::Canvas::kReferenceWidth; }
float AdsManager::ScreenHeightPixels() const { return wp::Canvas::kReferenceHeight; }

int AdsManager::SecondsSinceStart() const { return static_cast<int>(GetRuntime().GetTime().unscaledTime); }
