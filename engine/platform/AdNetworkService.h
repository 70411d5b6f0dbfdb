#pragma once
#include "engine/platform/AdService.h"
#include "engine/platform/NativeAd.h"

#include <memory>
#include <string>

namespace wp {

// An ad network used directly, without the mediation layer: its own interstitial (the fallback
// when the mediation service has none ready), the app-open ad (a full-screen ad shown while the
// app starts or comes back to the foreground) and native ads (NativeAd.h). Events reach the app
// on the main thread in a later frame; the full-screen ones reuse the full-screen event set:
// hidden is "closed", displayFailed is "failed to show", displayed is "opened" (the impression
// is recorded with it) and revenuePaid is "paid".
class AdNetworkService {
public:
    virtual ~AdNetworkService() = default;

    FullScreenAdEvents directInterstitialEvents;
    FullScreenAdEvents appOpenEvents;

    virtual void LoadDirectInterstitial(const std::string& adUnitId) = 0;
    virtual bool CanShowDirectInterstitial(const std::string& adUnitId) const = 0;
    virtual void ShowDirectInterstitial(const std::string& adUnitId) = 0;
    // Forgets a loaded interstitial (a new load replaces it).
    virtual void DestroyDirectInterstitial(const std::string& adUnitId) = 0;

    virtual void LoadAppOpenAd(const std::string& adUnitId) = 0;
    virtual bool IsAppOpenAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowAppOpenAd(const std::string& adUnitId) = 0;

    // A loader of native ads for the ad unit; each LoadAd is one request. None from a network
    // that serves no native ads.
    virtual std::shared_ptr<NativeAdLoader> CreateNativeAdLoader(const std::string& /*adUnitId*/) { return nullptr; }
};

} // namespace wp
