#pragma once
#include "engine/core/Connection.h"
#include "engine/platform/NativeAd.h"

#include <functional>
#include <string>
#include <vector>

// A native ad of the local ad service, made from one creative of the house inventory. Objects
// the app registers get a button on their graphic, so a touch on any of them is a click on the ad;
// the first registration means the ad is on screen, which earns its impression (onImpression).
class HouseNativeAd : public wp::NativeAd {
public:
    struct Parts {
        wp::NativeAdImage icon {};
        wp::NativeAdImage adChoicesLogo {};
        wp::NativeAdImage image {}; // no picture: the ad has no main image
        std::string headline {};
        std::string callToAction {};
        std::string advertiser {};
        wp::AdResponseInfo response {};
    };

    HouseNativeAd(Parts parts, std::function<void()> onClick);
    void SetImpressionHandler(std::function<void()> onImpression) { _onImpression = std::move(onImpression); }

    wp::NativeAdImage GetIconTexture() const override { return _parts.icon; }
    wp::NativeAdImage GetAdChoicesLogoTexture() const override { return _parts.adChoicesLogo; }
    std::vector<wp::NativeAdImage> GetImageTextures() const override;
    std::string GetHeadlineText() const override { return _parts.headline; }
    std::string GetCallToActionText() const override { return _parts.callToAction; }
    std::string GetAdvertiserText() const override { return _parts.advertiser; }

    bool RegisterIconImageGameObject(wp::Object* object) override { return Attach(object); }
    bool RegisterAdChoicesLogoGameObject(wp::Object* object) override { return Attach(object); }
    bool RegisterHeadlineTextGameObject(wp::Object* object) override { return Attach(object); }
    bool RegisterCallToActionGameObject(wp::Object* object) override { return Attach(object); }
    bool RegisterAdvertiserTextGameObject(wp::Object* object) override { return Attach(object); }
    int RegisterImageGameObjects(const std::vector<wp::Object*>& objects) override;

    wp::AdResponseInfo GetResponseInfo() const override { return _parts.response; }

    // How many objects carry a part of this ad.
    size_t RegisteredCount() const { return _clicks.size(); }

private:
    bool Attach(wp::Object* object);

    Parts _parts;
    std::function<void()> _onClick;
    std::function<void()> _onImpression;
    std::vector<wp::Connection> _clicks;
};
