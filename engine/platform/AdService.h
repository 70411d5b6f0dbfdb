#pragma once
#include "engine/core/Signal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wp {

// What the mediation ad service tells about one ad: every event carries one.
struct AdInfo {
    std::string adUnitId {};
    std::string adFormat {};    // the service's own format name ("INTER", "REWARDED", "BANNER", "MREC")
    std::string networkName {}; // the network that served the ad
    std::string placement {};
    double revenue { 0 };       // US dollars
};

struct AdError {
    int code { 0 };
    std::string message {};
};

struct AdReward {
    std::string label {};
    int amount { 0 };
};

// Preset places of a banner or MREC on the screen.
enum class AdViewPosition { TopLeft, TopCenter, TopRight, CenterLeft, Centered, CenterRight, BottomLeft, BottomCenter, BottomRight };

// Lower-case name of a preset ("bottom_center"), as the `ad` events report it.
const char* AdViewPositionName(AdViewPosition position);

// A list of handlers for one service event: Connect returns the Connection that owns the handler.
template <typename... Args>
using AdSignal = Signal<Args...>;

// Events of a full-screen format (interstitial, rewarded). The first argument is the ad unit id.
struct FullScreenAdEvents {
    AdSignal<const std::string&, const AdInfo&> loaded;
    AdSignal<const std::string&, const AdError&> loadFailed;
    AdSignal<const std::string&, const AdInfo&> displayed;
    AdSignal<const std::string&, const AdError&, const AdInfo&> displayFailed;
    AdSignal<const std::string&, const AdInfo&> clicked;
    AdSignal<const std::string&, const AdInfo&> hidden;
    AdSignal<const std::string&, const AdInfo&> revenuePaid;
};

struct RewardedAdEvents : FullScreenAdEvents {
    AdSignal<const std::string&, const AdReward&, const AdInfo&> rewardReceived;
};

// Events of a view format (banner, MREC).
struct AdViewEvents {
    AdSignal<const std::string&, const AdInfo&> loaded;
    AdSignal<const std::string&, const AdError&> loadFailed;
    AdSignal<const std::string&, const AdInfo&> clicked;
    AdSignal<const std::string&, const AdInfo&> revenuePaid;
};

// The mediation ad service: it picks a network per request and serves interstitials, rewarded
// ads, a banner and an MREC. Every event reaches the app on the main thread, in a later frame
// than the call that caused it. View positions and sizes are in density-independent points
// measured from the screen's top-left; ScreenDensity converts them to pixels.
class AdService {
public:
    virtual ~AdService() = default;

    AdSignal<> initialized;
    FullScreenAdEvents interstitialEvents;
    RewardedAdEvents rewardedEvents;
    AdViewEvents bannerEvents;
    AdViewEvents mrecEvents;

    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement = "") = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = "") = 0;

    // Creating a banner (again) starts its load; it stays hidden until ShowBanner.
    virtual void CreateBanner(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) = 0;
    virtual void SetBannerWidth(const std::string& adUnitId, float widthDp) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;

    // Creating an MREC (again) starts its load; it stays hidden until ShowMRec.
    virtual void CreateMRec(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void ShowMRec(const std::string& adUnitId) = 0;
    virtual void HideMRec(const std::string& adUnitId) = 0;
    virtual void UpdateMRecPosition(const std::string& adUnitId, AdViewPosition position) = 0;
    // Top-left corner at (xDp, yDp).
    virtual void UpdateMRecPosition(const std::string& adUnitId, float xDp, float yDp) = 0;

    // Pixels per density-independent point.
    virtual float ScreenDensity() const = 0;
};

inline const char* AdViewPositionName(AdViewPosition position)
{
    switch (position) {
    case AdViewPosition::TopLeft: return "top_left";
    case AdViewPosition::TopCenter: return "top_center";
    case AdViewPosition::TopRight: return "top_right";
    case AdViewPosition::CenterLeft: return "center_left";
    case AdViewPosition::Centered: return "centered";
    case AdViewPosition::CenterRight: return "center_right";
    case AdViewPosition::BottomLeft: return "bottom_left";
    case AdViewPosition::BottomCenter: return "bottom_center";
    case AdViewPosition::BottomRight: return "bottom_right";
    }
    return "unknown";
}

} // namespace wp
