/*
 * Wraps the platform's permission service and keeps a saved count of the requests made since the
 * permission was last seen granted. RequestCameraPermission raises the count before it asks and
 * refuses once the limit is reached; a grant seen here, whether by query or by answer, clears it.
 */
#include "app/call/PermissionManager.h"

#include "app/ads/AppOpenAdManager.h"
#include "engine/core/Log.h"
#include "engine/platform/PermissionService.h"
#include "engine/platform/SystemOpener.h"

wp::PermissionService* PermissionManager::Permissions() { return GetRuntime().GetServices().Find<wp::PermissionService>(); }

wp::SystemOpener* PermissionManager::Opener() { return GetRuntime().GetServices().Find<wp::SystemOpener>(); }

bool PermissionManager::HasPermissionCamera()
{
    auto* permissions = Permissions();
    bool granted = permissions && permissions->HasCameraPermission();
    if (granted)
        ResetDenyCount();
    return granted;
}

// Looks at the saved count alone: 0 and 1 still allow a request, 2 does not. Whether the
// permission is granted plays no part.
bool PermissionManager::StillCanRequest() { return GetRuntime().Prefs().GetInt(CameraDenyCountKey, 0) < MaxRequests; }

void PermissionManager::RequestCameraPermission(std::function<void(bool granted)> answered)
{
    auto* permissions = Permissions();
    if (permissions && permissions->HasCameraPermission()) {
        wp::Log::Info("permission camera granted");
        ResetDenyCount();
        if (answered)
            answered(true);
        return;
    }
    auto& prefs = GetRuntime().Prefs();
    int count = prefs.GetInt(CameraDenyCountKey, 0);
    // Checked after the grant, so a user who has allowed the camera in the system settings is not
    // turned away by a full count.
    if (count >= MaxRequests) {
        wp::Log::Error("permission camera permanently denied, go to setting to change");
        if (answered)
            answered(false);
        return;
    }
    if (permissions && permissions->RequestShowsDialog()) {
        // The dialog takes the app to the background; coming back from it is no app start.
        AppOpenAdManager::ResumeFromAds = true;
        // Log readers look for this error-level progress line, marks and all.
        wp::Log::Error("==== SET AOA");
    }
    // Saved at once: the app may be killed while the dialog is open.
    prefs.SetInt(CameraDenyCountKey, count + 1);
    prefs.Save();
    if (!permissions) {
        wp::Log::Error("No permission service: the camera permission cannot be asked for");
        if (answered)
            answered(false);
        return;
    }
    // The lambda uses this, hence the WhileAlive guard for an answer that comes late. A refusal
    // needs no counting here, as the count was raised before asking.
    permissions->RequestCameraPermission(WhileAlive([this, answered = std::move(answered)](bool granted) {
        if (granted)
            ResetDenyCount();
        if (answered)
            answered(granted);
    }));
}

void PermissionManager::OpenAppSettings()
{
    if (auto* opener = Opener())
        opener->OpenPage(wp::SystemPage::AppSettings);
    else
        wp::Log::Error("No system opener: the app settings page cannot be opened");
}

void PermissionManager::ResetDenyCount()
{
    auto& prefs = GetRuntime().Prefs();
    // HasPermissionCamera may run every frame, as it does from CameraPermissionRequester, so a
    // count already at zero is not written and saved again.
    if (prefs.GetInt(CameraDenyCountKey, 0) == 0)
        return;
    prefs.SetInt(CameraDenyCountKey, 0);
    prefs.Save();
}
