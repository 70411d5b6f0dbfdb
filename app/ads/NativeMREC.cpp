/*
 * Supplies the inherited loading with the MREC unit id from the settings and the frames for the
 * main picture.
 */
#include "app/ads/NativeMREC.h"

#include "app/data/AppSettings.h"

std::string NativeMREC::AdUnitId() const { return AppSettings::Current().NativeMrecAdUnitId; }

void NativeMREC::FillMainImage(wp::NativeAd& ad)
{
    ShowMainImage(ad, _verticalMask.Get(), _horizontalMask.Get(), _verticalBigImage.Get());
}
