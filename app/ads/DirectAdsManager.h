#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/ServiceAccess.h"
#include "engine/core/Signal.h"

#include <functional>
#include <string>
#include <vector>

namespace wp {
class AdNetworkService;
}

// The direct ad network's interstitial: kept loaded (with a retry back-off) as the fallback for
// the mediation interstitial, paced by a gate of its own with the same remote interval. It also
// offers a collapsible banner at the bottom of the screen (no screen starts it).
class DirectAdsManager : public wp::Component, public wp::ServiceAccess<DirectAdsManager> {
public:
    DirectAdsManager();

    // ---- settings (from the app settings)
    // No loads.
    bool isDebug { false };
    std::string AppID {};
    std::string InterAdUnitId {};
    std::string BannerAdUnitId {};
    // The attribution service's code for this network (banner revenue reports).
    std::string AttributionCode {};

    // ---- state
    // Pacing gate of this network (separate from the mediation one).
    bool doneAdsInterval { true };
    int interstitialRetryAttempt { 0 };
    // Gate for reloading the collapsible banner: closed for ads_interval s after the user opened it.
    bool doneCollapInterval { true };
    // Whether the collapsible banner is visible.
    bool isBannerShowing { false };
    int bannerRetryAttempt { 0 };

    // Shows this network's interstitial when the gate is open and one is loaded, and runs action
    // when it closes or fails to show; otherwise runs action at once.
    void ShowAdInter(std::function<void()> action);
    // The same without the gate.
    void ShowAdInterAsAOA(std::function<void()> action);
    void InitialAds() { LoadInterstitialAd(); }
    void LoadInterstitialAd();
    void SetAdsInterval();

    // ---- the collapsible banner
    // Makes the view (hidden) and loads an ad into it, asking for the collapsible kind, and shows it.
    void LoadBannerAds();
    // Destroys the view and, unless the gate is closed, makes and loads a fresh one.
    void ReloadBanner();
    void DestroyBanner();
    void ShowBanner();
    void HideBanner();
    void CreateBannerView();
    void SetCollapInterval();
    bool HasBannerView() const { return _bannerView; }
    // A banner of this network came in (the mediation banner is to make way).
    wp::Signal<> bannerLoaded;
    bool HasPendingAction() const { return static_cast<bool>(_actionFullAds); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    wp::AdNetworkService* Network();
    bool TryShow(std::function<void()>& action);
    void OnLoaded();
    void OnLoadFailed(const std::string& message);
    void OnClosedOrFailed();
    wp::Routine IntervalWait();
    wp::Routine CollapIntervalWait();
    // The banner's four handlers (loaded, load failed, paid, opened).
    void SubscribeBanner(wp::AdNetworkService& network);
    void LoadBannerRequest(wp::AdNetworkService& network);
    void OnBannerLoaded();
    void OnBannerLoadFailed(const std::string& message);
    void OnBannerOpened();
    void OnAdPaid(double value);

    std::function<void()> _actionFullAds {};
    std::vector<wp::Connection> _connections;
    wp::AdNetworkService* _connected { nullptr };
    bool _bannerView { false };
    // The view's own shown state.
    bool _bannerShown { false };
    std::vector<wp::Connection> _bannerConnections;
};
