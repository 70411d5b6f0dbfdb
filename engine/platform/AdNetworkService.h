#pragma once
#include "engine/platform/AdService.h"
#include "engine/platform/NativeAd.h"

#include <map>
#include <memory>
#include <string>

namespace wp {

// Events of the network's own banner view: those of a view format, plus opened ("full-screen
// content opened": the user opened the ad from the banner).
struct DirectBannerEvents : AdViewEvents {
    AdSignal<const std::string&, const AdInfo&> opened;
};

// The response information of a loaded banner: which adapter of the network's mediation served
// it, and the ad source behind that adapter.
struct DirectBannerResponse {
    std::string adapterClassName {};
    std::string adSourceName {};
};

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

    // ---- the network's banner view: the width of the screen, at its bottom. A network without
    // one ignores these calls and raises no banner events.
    DirectBannerEvents directBannerEvents;
    // Makes the view (replacing any of the unit); it is shown from the start and loads nothing yet.
    virtual void CreateDirectBanner(const std::string& /*adUnitId*/) { }
    // Loads an ad into the view with the request's extras ("collapsible" = "bottom", ...).
    virtual void LoadDirectBanner(const std::string& /*adUnitId*/, const std::map<std::string, std::string>& /*extras*/) { }
    virtual void ShowDirectBanner(const std::string& /*adUnitId*/) { }
    virtual void HideDirectBanner(const std::string& /*adUnitId*/) { }
    virtual void DestroyDirectBanner(const std::string& /*adUnitId*/) { }
    virtual DirectBannerResponse DirectBannerResponseInfo(const std::string& /*adUnitId*/) const { return {}; }
};

} // namespace wp
