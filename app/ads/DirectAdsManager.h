#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/ServiceRef.h"

#include <functional>
#include <string>
#include <vector>

namespace wp {
class AdNetworkService;
}

// The direct ad network's interstitial: kept loaded (with a retry back-off) as the fallback for
// the mediation interstitial, paced by a gate of its own with the same remote interval.
class DirectAdsManager : public wp::Component {
public:
    static constexpr wp::ServiceRef<DirectAdsManager> instance {};

    DirectAdsManager();

    // ---- settings (from the app settings)
    // No loads.
    bool isDebug { false };
    std::string AppID {};
    std::string InterAdUnitId {};

    // ---- state
    // Pacing gate of this network (separate from the mediation one).
    bool doneAdsInterval { true };
    int interstitialRetryAttempt { 0 };

    // Shows this network's interstitial when the gate is open and one is loaded, and runs action
    // when it closes or fails to show; otherwise runs action at once.
    void ShowAdInter(std::function<void()> action);
    // The same without the gate.
    void ShowAdInterAsAOA(std::function<void()> action);
    void InitialAds() { LoadInterstitialAd(); }
    void LoadInterstitialAd();
    void SetAdsInterval();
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

    std::function<void()> _actionFullAds {};
    std::vector<wp::Connection> _connections;
    wp::AdNetworkService* _connected { nullptr };
};
