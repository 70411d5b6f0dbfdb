/*
 * Supplies the native unit id that the base loader's Start reads.
 */
#include "app/ads/NativeAdsLoadOnce.h"

#include "app/data/AppSettings.h"

std::string NativeAdsLoadOnce::AdUnitId() const { return AppSettings::Current().NativeAdUnitId; }
