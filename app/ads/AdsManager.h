#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/platform/AdService.h"

#include <functional>
#include <string>
#include <vector>

// The app's mediation ads: keeps one interstitial and one rewarded ad loaded (with a retry
// back-off), paces interstitials by the remotely configured interval, shows the banner and the
// MREC where the screens ask, and reports every ad event to analytics and attribution.
class AdsManager : public wp::Component {
public:
    using Action = std::function<void()>;

    static inline AdsManager* instance = nullptr;

    // Takes the settings below from the app settings (AdsDebug, the ad unit ids, the mediation
    // account); the scene may change them before the creation step.
    AdsManager();

    // ---- settings
    // Debug mode: no ad service is started and both show operations run their callback at once.
    bool isDebug { false };
    std::string InterstitialAdUnitId {};
    std::string RewardedAdUnitId {};
    std::string BannerAdUnitId {};
    std::string MrecAdUnitId {};
    // Sent as "ad_platform" with every revenue report.
    std::string MediationPlatformName {};
    // The attribution service's code for the mediation platform.
    std::string AttributionMediationNetwork {};

    static constexpr int MRECX_DP = 300;
    static constexpr int MRECY_DP = 250;

    // ---- state
    // Interstitial pacing gate: open when enough time has passed since the last full-screen ad.
    bool doneAdsInterval { true };
    // One pending callback per full-screen format; a new show replaces it.
    static inline Action actionRewarded {};
    static inline Action actionFullAds {};
    static inline std::string forceAdsPosition {};
    static inline std::string rewardAdsPosition {};
    bool isBannerShowing { false };
    bool isAdsShowing { false };
    bool canShowNative { false };
    int interstitialRetryAttempt { 0 };
    int bannerRetryAttempt { 0 };
    int mrecsRetryAttempt { 0 };
    int rewardedRetryAttempt { 0 };
    int tracking_timeLoadAds { 0 };
    // Custom MREC position (top-left corner, points from the screen's top-left).
    float mrecBottomX { 0 };
    float mrecBottomY { 0 };
    float screenDensity { 1 };

    // ---- full-screen ads
    // actionDone runs exactly once: at once when no interstitial is shown, else when it closes
    // or fails to display. hasAd runs just before a mediation interstitial is shown.
    void ShowAdUnit(Action actionDone, const std::string& position, bool canShowNative = true, Action hasAd = {},
        bool ignore_ads_interval = false);
    // actionDone runs 0.2 s (real time) after the reward is earned; never when no ad is ready.
    void ShowRewardVideo(Action actionDone, const std::string& position = "");

    // ---- banner and MREC
    void ShowBanner();
    void HideBanner();
    void ToggleBannerVisibility();
    void ShowMRECsCustom();
    void ShowMRECsBottom();
    void ShowMRECsLeft();
    void ShowMRECsCenter();
    void ShowMRECsCenterCustom();
    void ShowMRECsTop();
    void HideMRECs();
    void HideMRECsAndShowBanner();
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

    // ---- helpers
    void ShowMessage(const std::string& msg);
    bool CheckInternet() const;
    bool IsNoAds() const;
    // Back-off before retry number n (n >= 1): 2^min(6, n) seconds.
    static double RetryDelay(int n);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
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
    void ShowMrecCommon();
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
    void OnRewardedDisplayFailed();
    void OnRewardedClicked();
    void OnRewardedHidden();
    void OnRewardReceived();
    // banner and MREC
    void OnBannerLoaded(const std::string& adUnitId);
    void OnBannerLoadFailed(const wp::AdError& error);
    void OnMrecLoaded();
    void OnMrecLoadFailed();

    std::vector<wp::Connection> _interstitialConnections;
    std::vector<wp::Connection> _rewardedConnections;
    std::vector<wp::Connection> _bannerConnections;
    std::vector<wp::Connection> _mrecConnections;
    wp::Connection _initializedConnection;
    wp::AdService* _connectedService { nullptr };
    bool _sdkInitialized { false };
    bool _mrecLoaded { false };
};
