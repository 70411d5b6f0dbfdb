#pragma once
#include "app/ads/NativeAdsLoader.h"

// The big native view of the intro (and of the full-screen native view): the native unit shared
// with NativeAdsLoadOnce, a main picture in the vertical or the horizontal layout. The remote
// switch does not govern it (whoever shows it decides); failed loads are tried again after the
// back-off.
class NativeAdsBig : public NativeAdsLoader {
public:
    const char* AdFormat() const override { return "NATIVE_INTRO"; }

    // The frames of the two layouts and the picture of the vertical one.
    wp::UiRef<wp::Object> _verticalMask;
    wp::UiRef<wp::Object> _horizontalMask;
    wp::UiRef<wp::Image> _verticalBigImage;

protected:
    std::string AdUnitId() const override;
    bool FollowsRemoteSwitch() const override { return false; }
    void FillMainImage(wp::NativeAd& ad) override;
};
