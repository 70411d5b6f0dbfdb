/*
 * Gives the shared loader its unit id and this layout's frames and vertical picture.
 */
#include "app/ads/NativeAdsBig.h"

#include "app/data/AppSettings.h"

std::string NativeAdsBig::AdUnitId() const { return AppSettings::Current().NativeAdUnitId; }

void NativeAdsBig::FillMainImage(wp::NativeAd& ad)
{
    ShowMainImage(ad, _verticalMask.Get(), _horizontalMask.Get(), _verticalBigImage.Get());
}
