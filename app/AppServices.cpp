/*
 * Fills the runtime's service registry with implementations of the engine's platform interfaces.
 * ProvidePlatformServices installs a full set that needs no window and is built on the runtime's
 * events, files in the data folder and knobs. ProvideWindowCameraServices later provides four of
 * them again under the same interface types, so code that looks them up gets the desktop versions.
 * Both functions read AppSettings::Current, so the settings must be provided before either is
 * called.
 */
#include "app/AppServices.h"

#include "app/ads/ConsentFormPopup.h"
#include "app/ads/HouseAdInventory.h"
#include "app/ads/LocalAdService.h"
#include "engine/platform/ReviewService.h"
#include "app/ads/ToastOverlay.h"
#include "app/data/AppSettings.h"
#include "engine/core/Log.h"
#include "engine/backends/sdl/DesktopOpener.h"
#include "engine/backends/sdl/LedTorch.h"
#include "engine/core/Runtime.h"
#include "engine/media/DesktopCameras.h"
#include "engine/media/AudioMixer.h"
#include "engine/platform/CameraPermissions.h"
#include "engine/platform/CloudServices.h"
#include "engine/platform/EventHaptics.h"
#include "engine/platform/EventOpener.h"
#include "engine/platform/EventTorch.h"
#include "engine/platform/FolderGallery.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRemoteConfig.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/EventCallAlarms.h"
#include "engine/platform/EventNotifications.h"
#include "engine/platform/JsonLinesAttribution.h"
#include "engine/platform/KnobReachability.h"
#include "engine/platform/Knobs.h"
#include "engine/platform/LocalConsent.h"
#include "engine/platform/Localization.h"
#include "engine/platform/MachineDeviceInfo.h"
#include "engine/platform/ScriptedCameras.h"
#include "engine/platform/ScriptedPermissions.h"

// The knobs are lent, not owned: several services receive a reference or a plain pointer to them,
// so the caller must keep them alive as long as those services.
void ProvidePlatformServices(wp::Runtime& rt, wp::Knobs& knobs)
{
    auto& services = rt.GetServices();
    const auto& data = rt.GetPaths().persistentDataPath;

    auto http = std::make_shared<wp::HttpClient>(rt.Dispatcher(), rt.Events());
    // Knobs from the command line are set before this runs, so the starting value is read directly
    // and the handler below covers later changes.
    http->SetOffline(knobs.GetBool("http.offline", false));
    // Only the JSON value true means offline. Setting the knob to 1 or to the word yes therefore
    // puts the client back online. The handler shares ownership of the client.
    knobs.OnChange("http.offline", [http](const nlohmann::json& v) { http->SetOffline(v.is_boolean() && v.get<bool>()); });
    services.Provide<wp::HttpClient>(http);

    // The scripted phone's; the window replaces them with the desktop's own.
    services.Provide<wp::Reachability>(std::make_shared<wp::KnobReachability>(knobs));
    services.Provide<wp::NotificationService>(std::make_shared<wp::EventNotifications>(rt.Events()));
    services.Provide<wp::CallAlarmService>(
        std::make_shared<wp::EventCallAlarms>(data / "scheduled_calls.json", rt.Events(), knobs, rt.Dispatcher()));

    services.Provide<wp::AudioMixer>(std::make_shared<wp::AudioMixer>());
    services.Provide<wp::DeviceInfo>(std::make_shared<wp::MachineDeviceInfo>(data));
    services.Provide<wp::Haptics>(std::make_shared<wp::EventHaptics>(rt.Events()));
    // The scripted phone's camera, permission, torch and opener; the window replaces them.
    auto permissions = std::make_shared<wp::ScriptedPermissions>(rt, knobs);
    services.Provide<wp::PermissionService>(permissions);
    // The cameras are given a plain pointer to the permissions object, which has to stay alive
    // while they use it.
    services.Provide<wp::CameraService>(std::make_shared<wp::ScriptedCameras>(rt.GetTime(), knobs, permissions.get()));
    services.Provide<wp::Torch>(std::make_shared<wp::EventTorch>(rt.Events()));
    services.Provide<wp::SystemOpener>(std::make_shared<wp::EventOpener>(rt.Events()));
    services.Provide<wp::ReviewService>(std::make_shared<wp::DesktopReview>(rt.Events(), rt.Dispatcher(), &knobs));
    // Headless the gallery is a folder of the data folder (the window host replaces it with the
    // user's videos folder), answering as the `gallery.result` knob says.
    services.Provide<wp::Gallery>(std::make_shared<wp::FolderGallery>(data / "gallery", rt.Dispatcher(), rt.Events(), &knobs));
    services.Provide<wp::AnalyticsService>(std::make_shared<wp::JsonLinesAnalytics>(data / "analytics.jsonl", rt.Events()));
    services.Provide<wp::AttributionService>(std::make_shared<wp::JsonLinesAttribution>(data / "attribution.jsonl", rt.Events()));
    // The address is passed as a function, so the settings are read when it is called, whereas the
    // size limit is read once, here.
    auto remoteConfig = std::make_shared<wp::HttpRemoteConfig>(
        http, rt.Dispatcher(), [] { return AppSettings::Current().ResolvedRemoteConfigURL(); });
    remoteConfig->SetMaxBytes(AppSettings::Current().RemoteConfigMaxBytes);
    services.Provide<wp::RemoteConfigService>(remoteConfig);
    services.Provide<wp::CloudServices>(std::make_shared<wp::CloudServices>(services, rt.Dispatcher()));

    auto houseAds = std::make_shared<LocalAdService>(rt, HouseAdInventory::Load(rt.GetPaths().contentPath / "ads" / "inventory.json"));
    services.Provide<wp::AdService>(houseAds);
    // One object serves both ad interfaces. This pointer shares ownership with the first and
    // differs only in the type it is seen as, so both lookups reach the same state.
    services.Provide<wp::AdNetworkService>(std::shared_ptr<wp::AdNetworkService>(houseAds, houseAds.get()));
    services.Provide<wp::Toasts>(std::make_shared<ToastOverlay>(rt));
    auto consent = std::make_shared<wp::LocalConsent>(rt.Prefs(), rt.Dispatcher());
    // The form presenter and the consent flag are set before the service is provided, so nobody
    // can find it half configured.
    consent->SetFormPresenter(ConsentFormPopup::Presenter(rt));
    consent->SetConsentNeeded(AppSettings::Current().ConsentRequired);
    services.Provide<wp::ConsentService>(consent);

    auto localization = std::make_shared<wp::Localization>();
    // A table that fails to load is logged and does not stop the start: the service is provided
    // either way, so a lookup still finds one.
    if (auto loaded = localization->LoadFile(rt.GetPaths().contentPath / "localization.json"); !loaded)
        wp::Log::Error("Localisation table not loaded: {}", loaded.error());
    services.Provide<wp::Localization>(localization);
}

void ProvideWindowCameraServices(wp::Runtime& rt)
{
    auto& services = rt.GetServices();
    // A setting that is not a known mode falls back to Auto instead of failing the start.
    auto mode = wp::ParseVirtualCameraMode(AppSettings::Current().VirtualCamera).value_or(wp::VirtualCameraMode::Auto);
    auto cameras = std::make_shared<wp::DesktopCameras>(mode, rt.GetPaths().contentPath / "pictures" / "camera_backdrop.png");
    // The cameras are replaced before the permission service because the scripted cameras were
    // given a plain pointer to the scripted permissions. The new permission service shares this
    // same cameras object, so its answer concerns the devices the app will use.
    services.Provide<wp::CameraService>(cameras);
    services.Provide<wp::PermissionService>(std::make_shared<wp::CameraPermissions>(cameras, rt.Dispatcher()));
    services.Provide<wp::Torch>(std::make_shared<wp::LedTorch>(rt.Events()));
    services.Provide<wp::SystemOpener>(std::make_shared<wp::DesktopOpener>(rt.Events(), rt.Dispatcher()));
}
