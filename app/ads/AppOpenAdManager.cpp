#include "app/ads/AppOpenAdManager.h"

#include "app/ads/RemoteConfigControl.h"
#include "app/data/AppSettings.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AdNetworkService.h"
#include "framework/SurvivingInstance.h"

namespace {
const char* Word(bool b) { return b ? "True" : "False"; }
}

AppOpenAdManager::AppOpenAdManager()
    : ID_TIER_1(AppSettings::Current().AppOpenAdUnitId)
{
}

void AppOpenAdManager::Awake()
{
    if (!ProvideSurvivingInstance(this))
        return;
    _provided = true;
    ResetFlags();
    LoadAd();
}

AppOpenAdManager::~AppOpenAdManager()
{
    // A duplicate never sets _provided, so its destruction leaves alone the flags that the live
    // manager is using.
    if (_provided)
        ResetFlags();
}

void AppOpenAdManager::ResetFlags()
{
    ResumeFromAds = false;
    ConfigResumeApp = true;
}

void AppOpenAdManager::OnDestroy()
{
    GetRuntime().GetServices().Withdraw<AppOpenAdManager>(this);
}

wp::AdNetworkService* AppOpenAdManager::Network() const
{
    auto* network = GetRuntime().GetServices().Find<wp::AdNetworkService>();
    if (network && network != _connected)
        const_cast<AppOpenAdManager*>(this)->Connect(*network);
    return network;
}

void AppOpenAdManager::OnMainThread(std::function<void()> fn)
{
    // The network may raise its events on any thread: the work runs on the main thread, next frame.
    GetRuntime().Dispatcher().Post(WhileAlive(std::move(fn)));
}

void AppOpenAdManager::Connect(wp::AdNetworkService& network)
{
    _connections.clear();
    _connected = &network;
    auto& e = network.appOpenEvents;
    auto mine = [this](const std::string& adUnitId) { return adUnitId == ID_TIER_1; };
    _connections.push_back(e.loaded.Connect([this, mine](const std::string& id, const wp::AdInfo&) {
        if (mine(id))
            OnMainThread([this] { OnLoaded(); });
    }));
    _connections.push_back(e.loadFailed.Connect([this, mine](const std::string& id, const wp::AdError& error) {
        if (mine(id))
            OnMainThread([this, message = error.message] { OnLoadFailed(message); });
    }));
    _connections.push_back(e.hidden.Connect([this, mine](const std::string& id, const wp::AdInfo&) {
        if (mine(id))
            OnMainThread([this] { OnClosed(); });
    }));
    _connections.push_back(e.displayFailed.Connect([this, mine](const std::string& id, const wp::AdError&, const wp::AdInfo&) {
        if (mine(id))
            OnMainThread([this] { OnFailedToShow(); });
    }));
    _connections.push_back(e.displayed.Connect([this, mine](const std::string& id, const wp::AdInfo&) {
        if (mine(id))
            OnMainThread([this] { OnOpened(); });
    }));
    _connections.push_back(e.revenuePaid.Connect([this, mine](const std::string& id, const wp::AdInfo& info) {
        if (mine(id))
            OnMainThread([this, value = info.revenue] { OnPaid(value); });
    }));
}

void AppOpenAdManager::LoadAd()
{
    if (_adLoaded || _loading)
        return;
    auto* network = Network();
    if (!network)
        return;
    // Log readers look for this file's error-level progress lines, marks and all.
    wp::Log::Error("------------------------App open ad is loading...");
    _loading = true;
    network->LoadAppOpenAd(ID_TIER_1);
}

void AppOpenAdManager::OnLoaded()
{
    _loading = false;
    wp::Log::Error("-======App open ad is loaded.");
    _adLoaded = true;
    tierIndex = 1;
}

void AppOpenAdManager::OnLoadFailed(const std::string& message)
{
    _loading = false;
    wp::Log::Error("======Failed to load the ad. (reason: {0})", message);
    // Three attempts in a row; after that app-open ads wait for the next LoadAd (an ad that
    // closes or fails to show), so a run without fill stops asking.
    ++tierIndex;
    if (tierIndex <= MaxLoadAttempts)
        LoadAd();
    else
        tierIndex = 1;
}

void AppOpenAdManager::ShowAdIfAvailable(std::function<void()> done)
{
    auto goOn = [&done] {
        if (done)
            done();
    };
    if (showsOff && showsOff())
        return goOn();
    if (RemoteConfigControl::Find() && !RemoteConfigControl::Get().app_open_on_off)
        return goOn();
    // A show in progress keeps its own caller: a second request goes on at once.
    auto* network = Network();
    if (!_adLoaded || isShowingAd || _showInProgress || !network)
        return goOn();
    _showInProgress = true;
    _actionFullAds = std::move(done);
    // Real time: the loading scene must not wait for ever, also while the game time stands still.
    _showTimeout = After(ShowTimeoutSeconds, [this] {
        wp::Log::Error("App open ad gave no sign within {} s: counted as failed to show", ShowTimeoutSeconds);
        OnFailedToShow();
    }, wp::Clock::Real);
    network->ShowAppOpenAd(ID_TIER_1);
}

void AppOpenAdManager::RunDone()
{
    if (auto done = std::exchange(_actionFullAds, {}))
        done();
}

// A closed ad ends the same way as one that could not be shown.
void AppOpenAdManager::OnClosed() { EndShow(); }
void AppOpenAdManager::OnFailedToShow() { EndShow(); }

void AppOpenAdManager::EndShow()
{
    _showTimeout.Kill();
    _adLoaded = false;
    _showInProgress = false;
    // Left set, it would block every later app-open ad of the run.
    isShowingAd = false;
    RunDone();
    LoadAd();
}

void AppOpenAdManager::OnOpened()
{
    _showTimeout.Kill();
    wp::Log::Info("Displayed app open ad");
    isShowingAd = true;
    wp::Log::Info("Recorded ad impression");
}

void AppOpenAdManager::OnPaid(double value)
{
    // The waiting caller goes on while the ad is still on screen.
    RunDone();
    wp::Log::Info("Received paid event. (currency: {0}, value: {1}", "USD", static_cast<long long>(value * 1'000'000));
}

void AppOpenAdManager::OnApplicationPause(bool paused)
{
    if (Find() != this)
        return;
    wp::Log::Error("=== CHECK {}{}{}{}", Word(!paused), Word(ConfigResumeApp.load()), Word(!ResumeFromAds), Word(!isStart));
    if (!paused && ConfigResumeApp && !ResumeFromAds && !isStart)
        ShowAdIfAvailable([] { });
}
