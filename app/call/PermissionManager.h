#pragma once
#include "framework/MonoSingleton.h"

namespace wp {
class PermissionService;
class SystemOpener;
}

// The camera permission as the app sees it: whether it is granted, whether it may still be
// asked for (at most twice while it stays refused, counted in the preference "CameraDenyCount"),
// asking, and sending the user to the app's page of the system settings once asking is over.
class PermissionManager : public MonoSingleton<PermissionManager> {
public:
    static constexpr const char* CameraDenyCountKey = "CameraDenyCount";
    static constexpr int MaxRequests = 2;

    // Seeing the permission granted starts the count again.
    bool HasPermissionCamera();
    bool StillCanRequest();
    // Returns at once; the answer is seen by a later HasPermissionCamera.
    void RequestCameraPermission();
    void OpenAppSettings();

private:
    wp::PermissionService* Permissions();
    wp::SystemOpener* Opener();
    void ResetDenyCount();
};
