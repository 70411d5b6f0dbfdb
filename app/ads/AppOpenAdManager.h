#pragma once
#include "engine/core/Component.h"
#include "engine/core/ServiceAccess.h"
#include "engine/core/Tween.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace wp {
class AdNetworkService;
}

// The app-open ad of the direct network: kept loaded, shown at the end of the loading scene and
// whenever the app comes back to the foreground, unless the user is returning from another
// full-screen ad or a system dialog (ResumeFromAds).
class AppOpenAdManager : public wp::Component, public wp::ServiceAccess<AppOpenAdManager> {
public:
    // A show that hears nothing from the network within this many seconds of real time counts
    // as failed, so whoever waits for it (the loading scene) goes on.
    static constexpr float ShowTimeoutSeconds = 5;
    // Load attempts in a row before loading waits for the next LoadAd.
    static constexpr int MaxLoadAttempts = 3;

    AppOpenAdManager();
    ~AppOpenAdManager() override;

    // From the app settings (AppOpenAdUnitId).
    std::string ID_TIER_1 {};

    // App-open ads on return to the foreground allowed.
    static inline std::atomic<bool> ConfigResumeApp { true };
    // Set while another full-screen ad or a system dialog is in front: returning to the app then
    // shows no app-open ad. Set from anywhere, so atomic; both flags start afresh when the
    // manager of a run wakes and when it goes (tests run several runtimes in one process).
    static inline std::atomic<bool> ResumeFromAds { false };
    // True until the loading scene has finished.
    bool isStart { true };
    // True from the ad's opened event to its closed or failed-to-show event.
    std::atomic<bool> isShowingAd { false };
    int tierIndex { 1 };
    // Given by the ads manager: true while it runs without ads (debug), when no app-open ad is
    // shown either.
    std::function<bool()> showsOff {};

    // done runs exactly once: at once when no ad is shown (also while another show is in
    // progress), else when the ad closes, fails to show, reports its revenue or hears nothing
    // for ShowTimeoutSeconds, whichever comes first.
    void ShowAdIfAvailable(std::function<void()> done);
    bool IsAdAvailable() const { return _adLoaded; }
    // Loads an app-open ad unless one is loaded or loading.
    void LoadAd();

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    wp::AdNetworkService* Network() const;
    void Connect(wp::AdNetworkService& network);
    // Runs fn on the main thread in the next frame, while this manager lives.
    void OnMainThread(std::function<void()> fn);
    void RunDone();
    void OnLoaded();
    void OnLoadFailed(const std::string& message);
    void OnClosed();
    void OnFailedToShow();
    // The show is over (closed or failed): the flags go down, the waiting action runs, the next ad loads.
    void EndShow();
    void OnOpened();
    void OnPaid(double value);
    static void ResetFlags();

    bool _provided { false };
    bool _adLoaded { false };
    bool _loading { false };
    // From the show request to the closed or failed-to-show event.
    bool _showInProgress { false };
    std::function<void()> _actionFullAds {};
    wp::ScopedTween _showTimeout;
    std::vector<wp::Connection> _connections;
    wp::AdNetworkService* _connected { nullptr };
};
