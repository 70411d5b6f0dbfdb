#pragma once
#include "app/ads/NativeAdsLoader.h"

// The list slot's loader (call list, chat list, sound board): one native ad of the native unit
// shared with NativeAdsBig, no main picture; native_ad_on_off governs it. A failed load is
// logged and not tried again (a list holds several slots); the empty slot then hides itself.
class NativeAdsLoadOnce : public NativeAdsLoader {
public:
    const char* AdFormat() const override { return "NATIVE"; }

protected:
    std::string AdUnitId() const override;
    bool RetriesFailedLoads() const override { return false; }
    bool HidesWhenGivenUp() const override { return true; }
};
