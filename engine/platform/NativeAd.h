#pragma once
#include "engine/core/Signal.h"
#include "engine/platform/AdService.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wp {

class Object;

// One picture of a native ad: a picture of the content pack by file name and its size in pixels
// as the network reports it. An empty name means the ad has no such picture.
struct NativeAdImage {
    std::string picture {};
    int width { 0 };
    int height { 0 };
};

// Who served an ad: the mediation adapter's class name and the ad source of the adapter.
struct AdResponseInfo {
    std::string mediationAdapterClassName {};
    std::string adSourceName {};
};

// The amount of a paid event.
struct AdValue {
    std::string currencyCode { "USD" };
    int64_t valueMicros { 0 }; // millionths of the currency
};

// A native ad: the parts the app lays out itself. Objects registered with the ad count touches
// on them as clicks on the ad. The paid event is raised when the ad earns its impression, on the
// main thread in a later frame.
class NativeAd {
public:
    virtual ~NativeAd() = default;

    virtual NativeAdImage GetIconTexture() const = 0;
    virtual NativeAdImage GetAdChoicesLogoTexture() const = 0;
    virtual std::vector<NativeAdImage> GetImageTextures() const = 0;
    virtual std::string GetHeadlineText() const = 0;
    virtual std::string GetCallToActionText() const = 0;
    virtual std::string GetAdvertiserText() const = 0;

    // False when the object cannot carry the part (it has no graphic to touch).
    virtual bool RegisterIconImageGameObject(Object* object) = 0;
    virtual bool RegisterAdChoicesLogoGameObject(Object* object) = 0;
    virtual bool RegisterHeadlineTextGameObject(Object* object) = 0;
    virtual bool RegisterCallToActionGameObject(Object* object) = 0;
    virtual bool RegisterAdvertiserTextGameObject(Object* object) = 0;
    virtual int RegisterImageGameObjects(const std::vector<Object*>& objects) = 0;

    virtual AdResponseInfo GetResponseInfo() const = 0;

    Signal<const AdValue&> paid;
};

// Loads native ads for one ad unit with a plain request. Every event reaches the app on the main
// thread in a later frame. Clicked and closed belong to the ads this loader delivered: clicked
// when the user opens one (the app is left for its page), closed when the user is back.
class NativeAdLoader {
public:
    virtual ~NativeAdLoader() = default;

    Signal<const std::shared_ptr<NativeAd>&> loaded;
    Signal<const AdError&> failedToLoad;
    Signal<> clicked;
    Signal<> closed;

    virtual void LoadAd() = 0;
};

} // namespace wp
