/*
 * Takes the banner's ad unit id from the current app settings.
 */
#include "app/ads/NativeBanner.h"

#include "app/data/AppSettings.h"

std::string NativeBanner::AdUnitId() const { return AppSettings::Current().NativeBannerAdUnitId; }
