#pragma once
#include "framework/MonoSingleton.h"

#include <functional>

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
    // Returns at once; the answer is seen by a later HasPermissionCamera, and reaches answered
    // (when given) once the user has answered: at once when no dialog is asked, never while the
    // dialog stays open.
    void RequestCameraPermission(std::function<void(bool granted)> answered = {});
    void OpenAppSettings();

private:
    wp::PermissionService* Permissions();
    wp::SystemOpener* Opener();
    void ResetDenyCount();
};
