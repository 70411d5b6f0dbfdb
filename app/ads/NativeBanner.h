#pragma once
#include "app/ads/NativeAdsLoader.h"

// A native banner: icon, texts and call to action, no main picture; native_ad_on_off governs it;
// failed loads are tried again after the back-off.
class NativeBanner : public NativeAdsLoader {
public:
    const char* AdFormat() const override { return "NATIVE_BANNER"; }

protected:
    std::string AdUnitId() const override;
};
