#pragma once
#include "app/ads/NativeAdsLoader.h"

// A native MREC: the native MREC unit, a main picture in the vertical or the horizontal layout;
// native_ad_on_off governs it; failed loads are tried again after the back-off.
class NativeMREC : public NativeAdsLoader {
public:
    const char* AdFormat() const override { return "NATIVE_MREC"; }

    // The frames of the two layouts and the picture of the vertical one.
    wp::UiRef<wp::Object> _verticalMask;
    wp::UiRef<wp::Object> _horizontalMask;
    wp::UiRef<wp::Image> _verticalBigImage;

protected:
    std::string AdUnitId() const override;
    void FillMainImage(wp::NativeAd& ad) override;
};
