#pragma once
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiRef.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class NativeAds;

namespace wp {
class Image;
class NativeAd;
class NativeAdLoader;
class Object;
struct AdError;
struct AdResponseInfo;
struct AdValue;
} // namespace wp

// What every native ad loader does: on its first frame it asks the ad network for one native ad
// of its ad unit and, on the first frame after one arrives, fills its view with it (once: a view
// shows one ad in its life). The loaders differ in their format name, ad unit, whether the remote
// switch native_ad_on_off governs them, their main picture and what a failed load leads to.
//
// Events of the network are handled on the main thread: the request, a failure and the closed
// event go through the dispatcher; a loaded ad is only kept until the next frame fills the view.
class NativeAdsLoader : public wp::Component {
public:
    // Back-off after the n-th failure in a row: 2^min(MaxBackOffExponent, n) seconds of game time.
    static constexpr int MaxBackOffExponent = 3;
    static float RetryDelay(float failures);

    // The view to fill.
    wp::UiRef<NativeAds> itemNativeAds;
    // The last loaded ad, or none.
    std::shared_ptr<wp::NativeAd> adNative;
    // A loaded ad waits to be shown.
    std::atomic<bool> nativeLoaded { false };
    // The ad unit; "" until the component starts.
    std::string idNative {};
    // Failures in a row (0 after a success).
    float temp { 1 };

    // Asks for one native ad (on the main thread, next frame).
    void RequestNativeAd();

    // The name the revenue report gives the format ("NATIVE_MREC", ...).
    virtual const char* AdFormat() const = 0;

protected:
    // The ad unit id, from the app settings.
    virtual std::string AdUnitId() const = 0;
    // native_ad_on_off governs this loader (it hides its object when off).
    virtual bool FollowsRemoteSwitch() const { return true; }
    // A failed load is tried again after the back-off (else it is logged and left).
    virtual bool RetriesFailedLoads() const { return true; }
    // Once it has given up (a failed load it does not retry, or no native ads at all), the
    // loader hides its object, so an empty slot leaves no gap in its list.
    virtual bool HidesWhenGivenUp() const { return false; }
    // Puts the ad's main picture into the view; nothing for loaders without one.
    virtual void FillMainImage(wp::NativeAd&) { }

    // The layout by the main picture's height: exactly VerticalImageHeight pixels is the
    // vertical one (verticalImage in verticalMask), any other the horizontal one (the view's
    // bigImage in horizontalMask).
    static constexpr int VerticalImageHeight = 512;
    void ShowMainImage(wp::NativeAd& ad, wp::Object* verticalMask, wp::Object* horizontalMask, wp::Image* verticalImage);

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    // Hides this loader's object when native_ad_on_off is off; true when it is on.
    bool ApplyRemoteSwitch();
    void GiveUp();
    void Load();
    void OnLoaded(const std::shared_ptr<wp::NativeAd>& ad);
    void OnFailed(const std::string& message);
    void RetryLater();
    void Fill();
    void OnPaid(const wp::AdValue& value, const wp::AdResponseInfo& response);

    std::shared_ptr<wp::NativeAdLoader> _loader;
    // The ad the view shows: kept for the view's life, so touches on it stay clicks on that ad
    // and its revenue arrives, whatever loads later.
    std::shared_ptr<wp::NativeAd> _shownAd;
    std::vector<wp::Connection> _loaderEvents;
    wp::Connection _paid;
    wp::ScopedTween _retry;
    bool _gaveUp { false };
};
