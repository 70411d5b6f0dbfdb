/*
 * Tests the connection, handles the trip to the Wi-Fi settings and gives out an identifier kept in
 * the prefs. The two Wi-Fi calls form a pair around AppOpenAdManager::ResumeFromAds: the first
 * raises it, the second posts its lowering.
 */
#include "app/services/DeviceInfo.h"

#include "app/ads/AppOpenAdManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/SystemOpener.h"

#include <fmt/format.h>

namespace {

// What a platform reports when it has no real identifier.
bool IsPlaceholder(const std::string& id)
{
    if (id.empty() || id == "unknown" || id == "0")
        return true;
    // True for ids of zeros and dashes alone: "00-00" is a placeholder, "00-a0" is not.
    return id.find_first_not_of("0-") == std::string::npos;
}

std::string RandomId(wp::Random& rng)
{
    std::string id;
    for (int i = 0; i < 32; ++i)
        id += "0123456789abcdef"[rng.Range(0, 16)];
    return id;
}

} // namespace

bool DeviceInfo::HasInternet(wp::Runtime& runtime)
{
    return wp::HasInternet(runtime.GetServices().Find<wp::Reachability>());
}

void DeviceInfo::OpenDeviceWifiSetting(wp::Runtime& runtime)
{
    AppOpenAdManager::ResumeFromAds = true;
    if (auto* opener = runtime.GetServices().Find<wp::SystemOpener>())
        opener->OpenPage(wp::SystemPage::WifiSettings);
    else
        wp::Log::Error("No system opener: the Wi-Fi settings cannot be opened");
}

void DeviceInfo::BackFromWifiSetting(wp::Runtime& runtime)
{
    runtime.Dispatcher().Post([] { AppOpenAdManager::ResumeFromAds = false; });
}

std::string DeviceInfo::GetUDID(wp::Runtime& runtime)
{
    auto& prefs = runtime.Prefs();
    std::string id = prefs.GetString(kUdidKey, "");
    // A stored identifier wins, even if the platform would now report another.
    if (!id.empty())
        return id;
    if (auto* device = runtime.GetServices().Find<wp::DeviceInfo>())
        id = device->DeviceUniqueIdentifier();
    // Covers a missing device service as well: the id is then still empty.
    if (IsPlaceholder(id)) {
        wp::Log::Warning("The platform has no device identifier: a random one is kept instead");
        id = RandomId(runtime.Rng());
    }
    prefs.SetString(kUdidKey, id);
    // A failed save is only logged; the caller gets the id, though it may not outlast this run.
    if (!prefs.Save())
        wp::Log::Error("The device identifier could not be saved");
    return id;
}
