#pragma once
#include "engine/core/Component.h"
#include "engine/core/ServiceRef.h"

#include <atomic>
#include <functional>

// The app-open ad: shown at the end of the loading scene and when the app returns to the
// foreground. Until the app-open ad itself is built this manager has no ad to show, so every
// request completes at once; the shared flags and the foreground check are already the real ones.
class AppOpenAdManager : public wp::Component {
public:
    static constexpr wp::ServiceRef<AppOpenAdManager> instance {};

    // App-open ads on return to the foreground allowed.
    static inline std::atomic<bool> ConfigResumeApp { true };
    // Set while another full-screen ad or a system dialog is in front: returning to the app then
    // shows no app-open ad.
    // Both flags belong to the run of the manager that provides itself: they start afresh when it
    // wakes and when it goes (tests run several runtimes in one process).
    static inline std::atomic<bool> ResumeFromAds { false };
    // True until the loading scene has finished.
    bool isStart { true };
    bool isShowingAd { false };

    // done runs exactly once: at once when no ad is shown, else when the ad ends.
    void ShowAdIfAvailable(std::function<void()> done);
    bool IsAdAvailable() const { return false; }
    void LoadAd() { }

    ~AppOpenAdManager() override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    static void ResetFlags();
    bool _provided { false };
};
