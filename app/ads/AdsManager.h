#pragma once
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Routine.h"
#include "engine/core/ServiceAccess.h"
#include "engine/platform/AdService.h"

#include <functional>
#include <string>
#include <vector>

// How an interstitial request may go: ShowAdUnit(done, "close_intro", { .canShowNative = false }).
struct InterstitialOptions {
    // A closed interstitial is followed by the full-screen native ad.
    bool canShowNative { true };
    // Runs just before a mediation interstitial is shown.
    std::function<void()> hasAd {};
    // Shows even when the pacing interval has not passed yet.
    bool ignoreAdsInterval { false };
};

// The app's mediation ads: keeps one interstitial and one rewarded ad loaded (with a retry
// back-off), paces interstitials by the remotely configured interval, shows the banner and the
// MREC where the screens ask, and reports every ad event to analytics and attribution.
class AdsManager : public wp::Component, public wp::ServiceAccess<AdsManager> {
public:
    using Action = std::function<void()>;

    // Taken from the app settings (AdsDebug, the ad unit ids, the mediation account) when the
    // manager is made; the scene may change them before the creation step.
    struct Settings {
        // No ad service is started and both show operations run their callback at once.
        bool Debug { false };
        std::string InterstitialAdUnitId {};
        std::string RewardedAdUnitId {};
        std::string BannerAdUnitId {};
        std::string MrecAdUnitId {};
        // Sent as "ad_platform" with every revenue report.
        std::string MediationPlatformName {};
        // The attribution service's code for the mediation platform.
        std::string AttributionMediationNetwork {};
    };
    Settings settings;
    // Shows the full-screen native ad after an interstitial that allows it; given by the scene
    // that makes the manager (NativeFullScreen::ShowAfterInterstitial), since that view sits
    // above the manager. Unset: no full-screen native follows.
    Action showNativeFullScreen {};

    // Where the MREC goes; Bottom and Left also hide the banner.
    enum class MrecPlacement { Custom, Bottom, Left, Center, CenterCustom, Top };

    static constexpr int MRECX_DP = 300;
    static constexpr int MRECY_DP = 250;

    AdsManager();
    ~AdsManager() override;

    // ---- full-screen ads
    // actionDone runs exactly once: at once when no interstitial is shown, else when it closes
    // or fails to display.
    void ShowAdUnit(Action actionDone, const std::string& position, InterstitialOptions options = {});
    // ShowAdUnit of the running manager; then() at once when none runs (a scene without ads).
    static void AfterInterstitial(const std::string& position, Action then, InterstitialOptions options = {});
    // actionDone runs 0.2 s (real time) after the reward is earned; never when no ad is ready.
    void ShowRewardVideo(Action actionDone, const std::string& position = "");

    // ---- banner and MREC
    void ShowBanner();
    void HideBanner();
    void ToggleBannerVisibility();
    void ShowMrec(MrecPlacement placement);
    void ShowMRECsCustom() { ShowMrec(MrecPlacement::Custom); }
    void ShowMRECsBottom() { ShowMrec(MrecPlacement::Bottom); }
    void ShowMRECsLeft() { ShowMrec(MrecPlacement::Left); }
    void ShowMRECsCenter() { ShowMrec(MrecPlacement::Center); }
    void ShowMRECsCenterCustom() { ShowMrec(MrecPlacement::CenterCustom); }
    void ShowMRECsTop() { ShowMrec(MrecPlacement::Top); }
    // Both hide the MREC and bring the banner back; each logs its own name, by which the log
    // tells the callers apart.
    void HideMRECs() { HideMrec("HideMRECs"); }
    void HideMRECsAndShowBanner() { HideMrec("HideMRECsAndShowBanner"); }
    // An MREC is loaded (created and filled), whether or not it is visible.
    bool IsMrecLoaded() const { return _mrecLoaded; }

    // ---- first use, pacing, loading
    void SetDone();
    bool IsDone() const;
    void SetAdsInterval();
    void CheckResetAdsInterval();
    void TryInitAndRequestAd();
    void ReinitAdSdk();
    void LoadFullAds() { LoadInterstitial(); }
    void LoadInterstitial();
    void LoadRewardedAd();
    void DelayInitBanner();
    void DelayInitMrecs();
    void CheckBanner();
    void CheckMRECS();

    // ---- state, read-only
    // Interstitial pacing gate: open when enough time has passed since the last full-screen ad.
    bool DoneAdsInterval() const { return _doneAdsInterval; }
    bool IsAdsShowing() const { return _isAdsShowing; }
    bool IsBannerShowing() const { return _isBannerShowing; }
    bool CanShowNative() const { return _canShowNative; }
    // Failed loads in a row per format (the back-off counts from these).
    int InterstitialRetryAttempt() const { return _interstitialRetryAttempt; }
    int RewardedRetryAttempt() const { return _rewardedRetryAttempt; }
    int BannerRetryAttempt() const { return _bannerRetryAttempt; }
    int MrecRetryAttempt() const { return _mrecsRetryAttempt; }
    // The placement of the last interstitial request.
    const std::string& ForceAdsPosition() const { return _forceAdsPosition; }
    // True from a full-screen show until its callback is handed back (the ad is up).
    bool IsWaitingForFullScreenAd() const { return _actionFullAds || _actionRewarded; }
    bool IsWaitingForReward() const { return static_cast<bool>(_actionRewarded); }
    // Custom MREC position (top-left corner, points from the screen's top-left).
    float MrecBottomX() const { return _mrecBottomX; }
    float MrecBottomY() const { return _mrecBottomY; }
    float ScreenDensity() const { return _screenDensity; }

    // ---- helpers
    void ShowMessage(const std::string& msg);
    bool CheckInternet() const;
    bool IsNoAds() const;

protected:
    void Awake() override;
    // The direct network's managers are made beside this one, in any order: by the first frame
    // all of them are there to connect to.
    void Start() override;
    void OnDestroy() override;

private:
    void HideMrec(const char* logName);
    friend struct AdsManagerPeer; // tests stand in for an ad that is up

    // What one format's service events call; every format is wired by the same code.
    struct FullScreenHandlers {
        void (AdsManager::*loaded)();
        void (AdsManager::*loadFailed)();
        void (AdsManager::*displayed)();
        void (AdsManager::*displayFailed)(const wp::AdError&);
        void (AdsManager::*clicked)();
        void (AdsManager::*hidden)();
    };
    struct ViewHandlers {
        void (AdsManager::*loaded)(const std::string& adUnitId);
        void (AdsManager::*loadFailed)(const wp::AdError&);
    };

    wp::AdService* Service() const;
    void Invoke(void (AdsManager::*method)(), double seconds);
    void StartIntervalWait();
    wp::Routine IntervalWait();
    wp::Routine RewardWait();
    void OnSdkInitialized();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void InitializeMRecAds();
    void Wire(std::vector<wp::Connection>& into, wp::FullScreenAdEvents& events, const FullScreenHandlers& handlers);
    void Wire(std::vector<wp::Connection>& into, wp::AdViewEvents& events, const ViewHandlers& handlers);
    void ReportRevenue(const wp::AdInfo& info);
    void LogAdsEvent(const std::string& eventName, const std::string& placement, const std::string& error = "");
    void SendAttribution(const std::string& eventName);
    float ScreenWidthPixels() const;
    float ScreenHeightPixels() const;
    int SecondsSinceStart() const;

    // interstitial
    void OnInterstitialLoaded();
    void OnInterstitialLoadFailed();
    void OnInterstitialDisplayed();
    void OnInterstitialDisplayFailed(const wp::AdError& error);
    void OnInterstitialClicked();
    void OnInterstitialHidden();
    void RunFullScreenCallbacks();
    // rewarded
    void OnRewardedLoaded();
    void OnRewardedLoadFailed();
    void OnRewardedDisplayed();
    void OnRewardedDisplayFailed(const wp::AdError& error);
    void OnRewardedClicked();
    void OnRewardedHidden();
    void OnRewardReceived();
    // banner and MREC
    void OnBannerLoaded(const std::string& adUnitId);
    void OnBannerLoadFailed(const wp::AdError& error);
    void OnMrecLoaded(const std::string& adUnitId);
    void OnMrecLoadFailed(const wp::AdError& error);

    bool _doneAdsInterval { true };
    // One pending callback per full-screen format; a new show replaces it.
    Action _actionRewarded {};
    Action _actionFullAds {};
    std::string _forceAdsPosition {};
    std::string _rewardAdsPosition {};
    bool _isBannerShowing { false };
    bool _isAdsShowing { false };
    bool _canShowNative { false };
    int _interstitialRetryAttempt { 0 };
    int _bannerRetryAttempt { 0 };
    int _mrecsRetryAttempt { 0 };
    int _rewardedRetryAttempt { 0 };
    int _trackingTimeLoadAds { 0 };
    float _mrecBottomX { 0 };
    float _mrecBottomY { 0 };
    float _screenDensity { 1 };

    std::vector<wp::Connection> _interstitialConnections;
    std::vector<wp::Connection> _rewardedConnections;
    std::vector<wp::Connection> _bannerConnections;
    std::vector<wp::Connection> _mrecConnections;
    wp::Connection _initializedConnection;
    wp::Connection _directBannerConnection;
    wp::AdService* _connectedService { nullptr };
    bool _sdkInitialized { false };
    bool _mrecLoaded { false };
    bool _provided { false };
};
