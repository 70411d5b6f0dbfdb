/*
 * Runs interstitial, rewarded, banner and MREC ads for one surviving manager on top of the ad
 * service. Awake claims the instance and starts the service; its initialized event then wires each
 * format's events and begins the first loads. A full-screen show stores the caller's callback and
 * raises AppOpenAdManager::ResumeFromAds, and the service's later events hand the callback back,
 * lower the flag and load the next ad. Failed loads are repeated after AdRetry delays, and the
 * _doneAdsInterval gate spaces the interstitials. Ad events and revenue are passed on to analytics
 * and attribution where those are present.
 */
#include "app/ads/AdsManager.h"

#include "engine/platform/Reachability.h"

#include "app/ads/AdRetry.h"
#include "app/ads/AnalyticsManager.h"
#include "app/ads/AppOpenAdManager.h"
#include "app/ads/DirectAdsManager.h"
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

// Seconds the pacing gate stays shut when there is no RemoteConfigControl to supply ads_interval.
constexpr int kDefaultAdsInterval = 25;

// The text a revenue has in a "{0}" format: the shortest form that reads back as the same
// double, with an upper-case exponent mark.
std::string RevenueText(double value)
{
    // Small revenues get an exponent: 0.00001 formats as "1e-05" and leaves here as "1E-05", while
    // 0.0125 has none and stays as it is.
    std::string text = fmt::format("{}", value);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

std::string LowerFirst(std::string text)
{
    // Only the first character changes, so "AbC" becomes "abC". The cast to unsigned char matters
    // because tolower is undefined for negative char values other than EOF.
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

// ---------------------------------------------------------------- start

AdsManager::AdsManager()
{
    const auto& app = AppSettings::Current();
    settings.Debug = app.AdsDebug;
    settings.InterstitialAdUnitId = app.InterstitialAdUnitId;
    settings.RewardedAdUnitId = app.RewardedAdUnitId;
    settings.BannerAdUnitId = app.BannerAdUnitId;
    settings.MrecAdUnitId = app.MrecAdUnitId;
    settings.MediationPlatformName = app.MediationPlatformName;
    settings.AttributionMediationNetwork = app.MediationAttributionCode;
}

AdsManager::~AdsManager()
{
    // An instance refused in Awake leaves the shared flag alone, since the manager that does
    // provide the service may have an ad up at that moment.
    if (_provided)
        AppOpenAdManager::ResumeFromAds = false;
}

void AdsManager::Awake()
{
    // A refused instance stops before it connects to anything, and _provided stays false so that
    // Start and the destructor skip their work too.
    if (!ProvideSurvivingInstance(this))
        return;
    _provided = true;
    // Set by this manager too, so each run starts and ends with it clear even without an app-open
    // manager.
    AppOpenAdManager::ResumeFromAds = false;

    // Leaving here means no initialized event is ever connected, so none of the per-format set-up
    // that hangs on it runs in debug mode.
    if (settings.Debug)
        return;
    auto* service = Service();
    if (!service) {
        wp::Log::Error("No ad service: ads stay off for this run");
        return;
    }
    // Kept so that later calls go to the same service whose events are connected, whatever a new
    // lookup would return.
    _connectedService = service;
    // Connected before Initialize, so an initialized event raised during that call is not missed.
    _initializedConnection = service->initialized.Connect([this] { OnSdkInitialized(); });
    service->Initialize();
    // A stored "Rate" key counts as first use done, which opens the IsDone check in ShowAdUnit
    // from the start of this run.
    if (GetRuntime().Prefs().HasKey("Rate"))
        SetDone();
}

void AdsManager::Start()
{
    // The app-open callback set below outlives no check: it locks a weak reference before reading
    // settings and answers false once this manager is gone.
    if (!_provided)
        return;
    // The app-open ad stays away while this manager runs without ads.
    if (AppOpenAdManager* appOpen = AppOpenAdManager::Find())
        appOpen->showsOff = [weak = Weak(), this] { return weak.lock() && settings.Debug; };
    // One banner at the bottom: the mediation one makes way for the direct network's.
    if (DirectAdsManager* direct = DirectAdsManager::Find())
        _directBannerConnection = direct->bannerLoaded.Connect([this] { HideBanner(); });
}

void AdsManager::OnDestroy()
{
    // Events of a destroyed manager go nowhere, even before its memory goes.
    if (AppOpenAdManager* appOpen = AppOpenAdManager::Find())
        appOpen->showsOff = {};
    _directBannerConnection = {};
    _initializedConnection = {};
    _interstitialConnections.clear();
    _rewardedConnections.clear();
    _bannerConnections.clear();
    _mrecConnections.clear();
    GetRuntime().GetServices().Withdraw<AdsManager>(this);
}

void AdsManager::OnSdkInitialized()
{
    wp::Log::Info("Ad service initialized");
    _sdkInitialized = true;
    // The first requests are spread out: the interstitial loads at once, the rewarded ad after 0.3
    // s, the banner is created after 0.5 s and the MREC after 1 s.
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
    InitializeMRecAds();
}

wp::AdService* AdsManager::Service() const
{
    // Before Awake has connected, and in debug mode, each call looks the service up afresh. The
    // result can be null, so callers test it.
    if (_connectedService)
        return _connectedService;
    return GetRuntime().GetServices().Find<wp::AdService>();
}

void AdsManager::Invoke(void (AdsManager::*method)(), double seconds)
{
    // These delays run on the game clock, unlike the pacing and reward waits, which count real
    // time.
    After(static_cast<float>(seconds), [this, method] { (this->*method)(); }, wp::Clock::Game);
}

// ---------------------------------------------------------------- set-up per format

void AdsManager::Wire(std::vector<wp::Connection>& into, wp::FullScreenAdEvents& ev, const FullScreenHandlers& h)
{
    // A second initialised event (after ReinitAdSdk) must not double every handler.
    into.clear();
    // Each lambda copies the member pointer into f, so no connection depends on the handler table
    // staying alive.
    into.push_back(ev.loaded.Connect([this, f = h.loaded](const std::string&, const wp::AdInfo&) { (this->*f)(); }));
    into.push_back(ev.loadFailed.Connect([this, f = h.loadFailed](const std::string&, const wp::AdError&) { (this->*f)(); }));
    into.push_back(ev.displayed.Connect([this, f = h.displayed](const std::string&, const wp::AdInfo&) { (this->*f)(); }));
    // This is the one full-screen handler that receives the error, because the interstitial
    // version logs its message.
    into.push_back(ev.displayFailed.Connect(
        [this, f = h.displayFailed](const std::string&, const wp::AdError& e, const wp::AdInfo&) { (this->*f)(e); }));
    into.push_back(ev.clicked.Connect([this, f = h.clicked](const std::string&, const wp::AdInfo&) { (this->*f)(); }));
    into.push_back(ev.hidden.Connect([this, f = h.hidden](const std::string&, const wp::AdInfo&) { (this->*f)(); }));
    // Revenue needs no entry in the table: every format reports it through the same method.
    into.push_back(ev.revenuePaid.Connect([this](const std::string&, const wp::AdInfo& i) { ReportRevenue(i); }));
}

void AdsManager::Wire(std::vector<wp::Connection>& into, wp::AdViewEvents& ev, const ViewHandlers& h)
{
    // CheckBanner and CheckMRECS run the whole set-up again, so the old connections must go first
    // or each load would be handled twice.
    into.clear();
    into.push_back(ev.loaded.Connect([this, f = h.loaded](const std::string& id, const wp::AdInfo&) { (this->*f)(id); }));
    into.push_back(ev.loadFailed.Connect([this, f = h.loadFailed](const std::string&, const wp::AdError& e) { (this->*f)(e); }));
    into.push_back(ev.revenuePaid.Connect([this](const std::string&, const wp::AdInfo& i) { ReportRevenue(i); }));
}

void AdsManager::InitializeInterstitialAds()
{
    static constexpr FullScreenHandlers handlers {
        .loaded = &AdsManager::OnInterstitialLoaded,
        .loadFailed = &AdsManager::OnInterstitialLoadFailed,
        .displayed = &AdsManager::OnInterstitialDisplayed,
        .displayFailed = &AdsManager::OnInterstitialDisplayFailed,
        .clicked = &AdsManager::OnInterstitialClicked,
        .hidden = &AdsManager::OnInterstitialHidden,
    };
    auto* s = Service();
    if (!s)
        return;
    // Wired before the load is requested, so even an answer raised inside LoadInterstitial reaches
    // its handler.
    Wire(_interstitialConnections, s->interstitialEvents, handlers);
    LoadInterstitial();
}

void AdsManager::InitializeRewardedAds()
{
    static constexpr FullScreenHandlers handlers {
        .loaded = &AdsManager::OnRewardedLoaded,
        .loadFailed = &AdsManager::OnRewardedLoadFailed,
        .displayed = &AdsManager::OnRewardedDisplayed,
        .displayFailed = &AdsManager::OnRewardedDisplayFailed,
        .clicked = &AdsManager::OnRewardedClicked,
        .hidden = &AdsManager::OnRewardedHidden,
    };
    auto* s = Service();
    if (!s)
        return;
    Wire(_rewardedConnections, s->rewardedEvents, handlers);
    // Only rewarded ads have this event, so it is not in the shared table. It must be added after
    // Wire, which empties the list.
    _rewardedConnections.push_back(
        s->rewardedEvents.rewardReceived.Connect([this](const std::string&, const wp::AdReward&, const wp::AdInfo&) { OnRewardReceived(); }));
    Invoke(&AdsManager::LoadRewardedAd, 0.3);
}

void AdsManager::InitializeBannerAds()
{
    static constexpr ViewHandlers handlers { .loaded = &AdsManager::OnBannerLoaded, .loadFailed = &AdsManager::OnBannerLoadFailed };
    // CheckBanner is public and can get here without the initialized event, so debug mode is
    // tested again.
    if (settings.Debug)
        return;
    auto* s = Service();
    if (!s)
        return;
    Wire(_bannerConnections, s->bannerEvents, handlers);
    Invoke(&AdsManager::DelayInitBanner, 0.5);
}

void AdsManager::InitializeMRecAds()
{
    static constexpr ViewHandlers handlers { .loaded = &AdsManager::OnMrecLoaded, .loadFailed = &AdsManager::OnMrecLoadFailed };
    auto* s = Service();
    if (!s)
        return;
    // The density is a divisor below and in DelayInitBanner, so zero or a negative value is
    // replaced by 1.
    _screenDensity = s->ScreenDensity();
    if (_screenDensity <= 0)
        _screenDensity = 1;
    // Centres the 300-point-wide MREC by its left edge. With a width of 1080 pixels and a density
    // of 3, 1080 / 6 - 150 gives 30, leaving 30 points free on both sides of a 360-point screen.
    _mrecBottomX = ScreenWidthPixels() / (2 * _screenDensity) - 150;
    // Puts the lower edge of the 250-point-high MREC at 88% of the screen height. With 1920 pixels
    // and a density of 3, 563.2 - 250 gives a top edge at 313.2 points.
    _mrecBottomY = 0.88f * ScreenHeightPixels() / _screenDensity - 250;
    Wire(_mrecConnections, s->mrecEvents, handlers);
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
    // An absent or uninitialised service counts as a failed attempt, and the method queues itself
    // again after 2, 4, 8 and up to 64 seconds. The loop therefore picks up by itself once the
    // service is ready.
    if (!s || !s->IsInitialized()) {
        ++_interstitialRetryAttempt;
        Invoke(&AdsManager::LoadInterstitial, AdRetry::Delay(_interstitialRetryAttempt));
        return;
    }
    // A ready ad is kept, so repeated calls from the retry, close and public paths do not request
    // another one.
    if (s->IsInterstitialReady(settings.InterstitialAdUnitId)) {
        wp::Log::Info("Load Full Ads - AdsIsReady - Not Load");
        return;
    }
    s->LoadInterstitial(settings.InterstitialAdUnitId);
    // Start mark for the load time that OnInterstitialLoaded reports.
    _trackingTimeLoadAds = SecondsSinceStart();
}

void AdsManager::LoadRewardedAd()
{
    auto* s = Service();
    // Unlike LoadInterstitial, this drops the request when the service is not ready and queues
    // nothing. The first load then comes from InitializeRewardedAds.
    if (s && s->IsInitialized() && !s->IsRewardedAdReady(settings.RewardedAdUnitId))
        s->LoadRewardedAd(settings.RewardedAdUnitId);
}

void AdsManager::DelayInitBanner()
{
    auto* s = Service();
    if (!s)
        return;
    // On the start-up path InitializeMRecAds has already read the screen density by the time this
    // delayed call runs, so the width below is converted with the real value.
    s->CreateBanner(settings.BannerAdUnitId, wp::AdViewPosition::BottomCenter);
    s->SetBannerExtraParameter(settings.BannerAdUnitId, "adaptive_banner", "false");
    // The service takes the width in points: the whole screen width.
    s->SetBannerWidth(settings.BannerAdUnitId, ScreenWidthPixels() / (_screenDensity > 0 ? _screenDensity : 1));
}

void AdsManager::DelayInitMrecs()
{
    // Cleared before creation, so IsMrecLoaded answers false until the new view reports a load.
    _mrecLoaded = false;
    if (auto* s = Service())
        s->CreateMRec(settings.MrecAdUnitId, wp::AdViewPosition::BottomCenter);
}

void AdsManager::TryInitAndRequestAd()
{
    // Goes first so the loads may find a started service. If initialisation is still under way,
    // the interstitial load queues its own retry, and the rewarded load is left to the initialized
    // event.
    ReinitAdSdk();
    LoadRewardedAd();
    LoadInterstitial();
}

void AdsManager::ReinitAdSdk()
{
    // Debug mode never starts the service, so neither does a re-try.
    if (settings.Debug)
        return;
    auto* s = Service();
    // Initialize is repeated only with a connection and while the service is not yet initialised.
    // The connection made in Awake then leads to the per-format set-up.
    if (s && CheckInternet() && !s->IsInitialized())
        s->Initialize();
}

// ---------------------------------------------------------------- pacing

bool AdsManager::IsDone() const { return GetRuntime().Prefs().HasKey("done_ads"); }

void AdsManager::SetDone()
{
    auto& prefs = GetRuntime().Prefs();
    // The presence of the key is the flag and its value is not read, so a second call has nothing
    // to write or save.
    if (prefs.HasKey("done_ads"))
        return;
    prefs.SetInt("done_ads", 1);
    prefs.Save();
}

void AdsManager::SetAdsInterval() { StartIntervalWait(); }

void AdsManager::CheckResetAdsInterval()
{
    // Acts once per shown ad: the flag is cleared below, so a repeated call neither closes the
    // gate again nor starts another wait.
    if (!_isAdsShowing)
        return;
    wp::Log::Info("Reset AdsShowing");
    _isAdsShowing = false;
    SetAdsInterval();
}

void AdsManager::StartIntervalWait()
{
    // The gate closes here, before the routine starts, so a request made straight afterwards is
    // already held back.
    _doneAdsInterval = false;
    StartRoutine(IntervalWait());
}

wp::Routine AdsManager::IntervalWait()
{
    // Read at the start of each wait, so a changed ads_interval applies from the next wait and not
    // to one in progress.
    int seconds = RemoteConfigControl::Find() ? RemoteConfigControl::Get().ads_interval : kDefaultAdsInterval;
    co_await wp::WaitSecondsRealtime(seconds);
    _doneAdsInterval = true;
}

// ---------------------------------------------------------------- interstitial

void AdsManager::AfterInterstitial(const std::string& position, Action then, InterstitialOptions options)
{
    if (auto* ads = Find())
        ads->ShowAdUnit(std::move(then), position, std::move(options));
    else if (then)
        then();
}

void AdsManager::ShowAdUnit(Action actionDone, const std::string& position, InterstitialOptions options)
{
    if (settings.Debug) {
        if (actionDone)
            actionDone();
        return;
    }
    // Log readers look for this error-level progress line, marks and all.
    wp::Log::Error("===Show Full Ads: {}", position);
    // Kept for the click and close events, which arrive later without it: "close_intro" gives
    // "InterstitialAdClosedEvent_close_intro".
    _forceAdsPosition = position;
    // Until SetDone has stored its key, every request ends here and the caller simply goes on.
    if (!IsDone()) {
        wp::Log::Info("check_noads_{}", IsNoAds() ? "True" : "False");
        if (actionDone)
            actionDone();
        return;
    }
    // Stored in the manager because it is needed only when the ad closes, long after options is
    // gone.
    _canShowNative = options.canShowNative;
    // With the gate still shut the caller goes on at once. For example, a request 10 s into a 25 s
    // wait shows nothing unless ignoreAdsInterval is set.
    if (!_doneAdsInterval && !options.ignoreAdsInterval) {
        wp::Log::Info("miss time");
        if (actionDone)
            actionDone();
        return;
    }
    // Sent for each request that passes the gates, ready or not. The event after the ready check
    // counts those with an ad, and OnInterstitialDisplayed counts those that came up.
    SendAttribution("af_inters_logicgame");
    auto* s = Service();
    if (s && s->IsInterstitialReady(settings.InterstitialAdUnitId)) {
        // Raised before the ad covers the app, so the return from it is not taken for a resume
        // that may show an app-open ad.
        AppOpenAdManager::ResumeFromAds = true;
        wp::Log::Info("ad ready, show ad");
        SendAttribution("af_inters_successfullyloaded");
        // Shut from the moment of showing, so a second paced request cannot pass while this ad is
        // up.
        _doneAdsInterval = false;
        // The callback and the flags are set before ShowInterstitial, so an event raised during
        // that call finds them in place.
        _actionFullAds = std::move(actionDone);
        _isAdsShowing = true;
        if (options.hasAd)
            options.hasAd();
        s->ShowInterstitial(settings.InterstitialAdUnitId, position);
        return;
    }
    // With no mediation ad ready, the direct network takes over the request and its callback.
    // Without that manager the caller goes on at once.
    if (auto* direct = DirectAdsManager::Find())
        direct->ShowAdInter(std::move(actionDone));
    else if (actionDone)
        actionDone();
}

void AdsManager::RunFullScreenCallbacks()
{
    // Both slots are emptied before any callback runs, so a callback that starts the next ad
    // keeps the new callback it stores (a fresh rewarded one must wait for its own reward).
    Action full = std::move(_actionFullAds);
    // A moved-from std::function may hold anything, so it is emptied explicitly;
    // IsWaitingForFullScreenAd tests this slot.
    _actionFullAds = nullptr;
    Action rewarded = std::move(_actionRewarded);
    _actionRewarded = nullptr;
    if (full) {
        full();
        StartIntervalWait();
    }
    if (rewarded)
        rewarded();
}

void AdsManager::OnInterstitialLoaded()
{
    // A success ends the run of failures, so the next one waits 2 s again and not the longer delay
    // reached before.
    _interstitialRetryAttempt = 0;
    LogAdsEvent("inter_ad", "InterstitialAdLoadedEvent");
    // Both times are whole seconds: a load asked for at 40 and answered at 43 is logged as
    // "InterstitialAdLoadedEvent_TimeLoad_3".
    LogAdsEvent("inter_ad", fmt::format("InterstitialAdLoadedEvent_TimeLoad_{}", SecondsSinceStart() - _trackingTimeLoadAds));
}

void AdsManager::OnInterstitialLoadFailed()
{
    ++_interstitialRetryAttempt;
    // The delay doubles with each failure in a row: 2 s after the first, 4 s after the second, and
    // 64 s from the sixth on.
    Invoke(&AdsManager::LoadInterstitial, AdRetry::Delay(_interstitialRetryAttempt));
    LogAdsEvent("inter_ad", "InterstitialAdLoadFailedEvent");
}

void AdsManager::OnInterstitialDisplayed() { SendAttribution("af_inters_displayed"); }

void AdsManager::OnInterstitialDisplayFailed(const wp::AdError& error)
{
    wp::Log::Info("Interstitial failed to display with error code: {}", error.message);
    // A display failure ends the request just as a close does, so the caller's flow is not left
    // waiting.
    RunFullScreenCallbacks();
    // No ad came up, so the user never left: the next return to the app may show its ad.
    AppOpenAdManager::ResumeFromAds = false;
    Invoke(&AdsManager::LoadInterstitial, 0.5);
    LogAdsEvent("inter_ad", "InterstitialAdShowFailedEvent");
}

void AdsManager::OnInterstitialClicked()
{
    // Logged twice, once for the total and once by placement; the close and reward events follow
    // the same pattern.
    LogAdsEvent("inter_ad", "InterstitialAdClickEvent");
    LogAdsEvent("inter_ad", "InterstitialAdClickEvent_" + _forceAdsPosition);
}

void AdsManager::OnInterstitialHidden()
{
    RunFullScreenCallbacks();
    // Reached only from a closed interstitial, so a display failure brings no native ad.
    if (_canShowNative && showNativeFullScreen)
        showNativeFullScreen();
    AppOpenAdManager::ResumeFromAds = false;
    Invoke(&AdsManager::LoadInterstitial, 0.5);
    LogAdsEvent("inter_ad", "InterstitialAdClosedEvent");
    LogAdsEvent("inter_ad", "InterstitialAdClosedEvent_" + _forceAdsPosition);
}

// ---------------------------------------------------------------- rewarded

void AdsManager::ShowRewardVideo(Action actionDone, const std::string& position)
{
    if (settings.Debug) {
        if (actionDone)
            actionDone();
        return;
    }
    // Rewarded ads pass neither the IsDone check nor the pacing gate; readiness alone decides.
    _rewardAdsPosition = position;
    SendAttribution("af_rewarded_logicgame");
    auto* s = Service();
    if (s && s->IsRewardedAdReady(settings.RewardedAdUnitId)) {
        AppOpenAdManager::ResumeFromAds = true;
        SendAttribution("af_rewarded_successfullyloaded");
        _actionRewarded = std::move(actionDone);
        _isAdsShowing = true;
        s->ShowRewardedAd(settings.RewardedAdUnitId, position);
        return;
    }
    // The callback is dropped here, not kept for a later load, so the user has to ask again.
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
    // Tested again after the wait, because RunFullScreenCallbacks may have taken the callback in
    // those 0.2 s.
    if (_actionRewarded) {
        Action action = std::move(_actionRewarded);
        // Emptied before the call, so a callback that asks for another rewarded ad keeps the one
        // it stores.
        _actionRewarded = nullptr;
        action();
    }
}

void AdsManager::OnRewardReceived()
{
    if (_actionRewarded)
        StartRoutine(RewardWait());
    // A rewarded ad closes the interstitial gate as well, so an interstitial does not follow
    // straight after it.
    StartIntervalWait();
    LogAdsEvent("reward_ad", "RewardedVideoAdRewardedEvent");
    LogAdsEvent("reward_ad", "RewardedVideoAdRewardedEvent_" + _rewardAdsPosition);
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
    // Requests the next ad while this one is up. OnRewardedHidden asks again, and LoadRewardedAd
    // ignores that request if an ad is ready by then.
    Invoke(&AdsManager::LoadRewardedAd, 0.5);
    LogAdsEvent("reward_ad", "RewardedVideoAdDisplayedEvent");
}

void AdsManager::OnRewardedDisplayFailed(const wp::AdError&)
{
    // No ad came up, so the user never left: the next return to the app may show its ad.
    AppOpenAdManager::ResumeFromAds = false;
    Invoke(&AdsManager::LoadRewardedAd, 0.5);
    LogAdsEvent("reward_ad", "RewardedVideoAdShowFailedEvent");
}

void AdsManager::OnRewardedClicked() { wp::Log::Info("Rewarded ad clicked"); }

void AdsManager::OnRewardedLoaded()
{
    _rewardedRetryAttempt = 0;
    LogAdsEvent("reward_ad", "RewardedVideoAdLoadSuccessEvent");
}

void AdsManager::OnRewardedLoadFailed()
{
    ++_rewardedRetryAttempt;
    // Each format counts its own failures, so trouble with one does not lengthen the delays of
    // another.
    Invoke(&AdsManager::LoadRewardedAd, AdRetry::Delay(_rewardedRetryAttempt));
    LogAdsEvent("reward_ad", "RewardedVideoAdLoadFailedEvent");
}

// ---------------------------------------------------------------- banner

void AdsManager::ShowBanner()
{
    wp::Log::Error("Show Banner");
    if (auto* s = Service())
        s->ShowBanner(settings.BannerAdUnitId);
}

void AdsManager::HideBanner()
{
    wp::Log::Error("Hide Banner");
    if (auto* s = Service())
        s->HideBanner(settings.BannerAdUnitId);
}

void AdsManager::ToggleBannerVisibility()
{
    if (_isBannerShowing)
        HideBanner();
    else
        ShowBanner();
    _isBannerShowing = !_isBannerShowing;
}

void AdsManager::OnBannerLoaded(const std::string& adUnitId)
{
    _bannerRetryAttempt = 0;
    wp::Log::Info("Banner Loaded:{}", adUnitId);
    LogAdsEvent("banner_ad", "banner_loaded");
}

void AdsManager::OnBannerLoadFailed(const wp::AdError& error)
{
    ++_bannerRetryAttempt;
    // The retry creates the banner again with its parameter and width, where the full-screen
    // formats only load again.
    Invoke(&AdsManager::DelayInitBanner, AdRetry::Delay(_bannerRetryAttempt));
    LogAdsEvent("banner_ad", "banner_load_fail", error.message);
}

// ---------------------------------------------------------------- MREC

void AdsManager::ShowMrec(MrecPlacement placement)
{
    auto* s = Service();
    // Without a RemoteConfigControl the MREC is allowed.
    bool allowed = RemoteConfigControl::Find() ? RemoteConfigControl::Get().show_mrec : true;
    if (s && !settings.Debug && allowed)
        s->ShowMRec(settings.MrecAdUnitId);
    // The place is set even when the MREC stays hidden, so a later show comes up there.
    switch (placement) {
    case MrecPlacement::Custom:
        if (s)
            s->UpdateMRecPosition(settings.MrecAdUnitId, _mrecBottomX, _mrecBottomY);
        break;
    // The banner is created at the same bottom centre spot, so it makes way.
    case MrecPlacement::Bottom:
        if (s)
            s->UpdateMRecPosition(settings.MrecAdUnitId, wp::AdViewPosition::BottomCenter);
        HideBanner();
        break;
    case MrecPlacement::Left:
        if (s)
            s->UpdateMRecPosition(settings.MrecAdUnitId, wp::AdViewPosition::CenterLeft);
        HideBanner();
        break;
    case MrecPlacement::Center:
        if (s)
            s->UpdateMRecPosition(settings.MrecAdUnitId, wp::AdViewPosition::Centered);
        break;
    case MrecPlacement::CenterCustom: {
        float density = _screenDensity > 0 ? _screenDensity : 1;
        // Shares the centred left edge with Custom but sits higher, its lower edge at 80% of the
        // height: with 1920 pixels and a density of 3, 512 - 250 gives a top edge at 262 points.
        if (s)
            s->UpdateMRecPosition(settings.MrecAdUnitId, _mrecBottomX, 0.8f * ScreenHeightPixels() / density - 250);
        break;
    }
    case MrecPlacement::Top:
        if (s)
            s->UpdateMRecPosition(settings.MrecAdUnitId, wp::AdViewPosition::TopCenter);
        break;
    }
}

void AdsManager::HideMrec(const char* logName)
{
    wp::Log::Info("{}", logName);
    if (auto* s = Service())
        s->HideMRec(settings.MrecAdUnitId);
    // Done whatever the placement was, so a banner hidden by Bottom or Left comes back.
    ShowBanner();
}

void AdsManager::OnMrecLoaded(const std::string&)
{
    _mrecsRetryAttempt = 0;
    _mrecLoaded = true;
}

void AdsManager::OnMrecLoadFailed(const wp::AdError&)
{
    _mrecLoaded = false;
    ++_mrecsRetryAttempt;
    // As with the banner, a retry creates the view again.
    Invoke(&AdsManager::DelayInitMrecs, AdRetry::Delay(_mrecsRetryAttempt));
}

// ---------------------------------------------------------------- reporting

void AdsManager::ReportRevenue(const wp::AdInfo& info)
{
    // An exception derived from std::exception ends in the log, so a failed report does not break
    // the ad event that caused it.
    try {
        std::vector<wp::AnalyticsParameter> parameters {
            { "ad_platform", settings.MediationPlatformName },
            { "ad_source", info.networkName },
            { "ad_unit_name", info.adUnitId },
            { "ad_format", info.adFormat },
            { "value", info.revenue },
            { "currency", std::string("USD") },
        };
        if (auto* analytics = GetRuntime().GetServices().Find<wp::AnalyticsService>()) {
            // Both events carry the same parameters, with the revenue as a number; the attribution
            // report below sends it as text and adds the placement.
            analytics->LogEvent("ad_impression", parameters);
            analytics->LogEvent("ad_impression_abi", parameters);
        }
        wp::AdRevenueReport report;
        report.network = info.networkName;
        report.mediationNetwork = settings.AttributionMediationNetwork;
        report.revenue = info.revenue;
        report.currency = "USD";
        report.parameters = {
            { "ad_platform", LowerFirst(settings.MediationPlatformName) },
            { "ad_source", info.networkName },
            { "ad_unit_name", info.adUnitId },
            { "ad_format", info.adFormat },
            { "placement", info.placement },
            { "value", RevenueText(info.revenue) },
            { "currency", "USD" },
        };
        if (auto* attribution = GetRuntime().GetServices().Find<wp::AttributionService>())
            attribution->LogAdRevenue(report);
    } catch (const std::exception& e) {
        wp::Log::Error("Ad revenue report failed: {}", e.what());
    }
}

void AdsManager::LogAdsEvent(const std::string& eventName, const std::string& placement, const std::string& error)
{
    if (auto* analytics = AnalyticsManager::Find())
        analytics->LogAdsEvent(eventName, placement, error);
}

void AdsManager::SendAttribution(const std::string& eventName)
{
    if (auto* attribution = GetRuntime().GetServices().Find<wp::AttributionService>())
        attribution->SendEvent(eventName, {});
}

// ---------------------------------------------------------------- helpers

void AdsManager::ShowMessage(const std::string& msg)
{
    // Without a toast service the message still reaches the log.
    if (auto* toasts = GetRuntime().GetServices().Find<wp::Toasts>())
        toasts->Show(msg);
    else
        wp::Log::Warning("No toast service for: {}", msg);
}

bool AdsManager::CheckInternet() const
{
    return wp::HasInternet(GetRuntime().GetServices().Find<wp::Reachability>());
}

// A missing key reads as 0, so ads count as not removed.
bool AdsManager::IsNoAds() const { return GetRuntime().Prefs().GetInt("Noads", 0) != 0; }

// The ad views are laid out on the reference canvas, so its units are the pixels the ad service
// places them in.
float AdsManager::ScreenWidthPixels() const { return wp::Canvas::kReferenceWidth; }
float AdsManager::ScreenHeightPixels() const { return wp::Canvas::kReferenceHeight; }

// Truncates, so 12.9 s gives 12. Unscaled time keeps load times true when the game's time scale
// changes.
int AdsManager::SecondsSinceStart() const { return static_cast<int>(GetRuntime().GetTime().unscaledTime); }
