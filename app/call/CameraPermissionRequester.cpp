/*
 * Creates a throwaway object whose component asks for the camera permission in Start and then
 * polls PermissionManager in Update until the grant shows up.
 */
#include "app/call/CameraPermissionRequester.h"

#include "app/call/PermissionManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

void CameraPermissionRequester::RequestPermission(std::function<void(bool)> callback)
{
    auto& runtime = wp::Runtime::Current();
    wp::Object* holder = runtime.CreateObject("CameraPermissionHandler");
    holder->AddComponent<CameraPermissionRequester>()->_callback = std::move(callback);
}

void CameraPermissionRequester::Start()
{
    auto* permissions = &PermissionManager::Get();
    if (!permissions->HasPermissionCamera())
        permissions->RequestCameraPermission();
}

void CameraPermissionRequester::Update()
{
    if (_done || !PermissionManager::Get().HasPermissionCamera())
        return;
    // Set before the callback and the removal, so a further Update cannot call back a second time.
    _done = true;
    if (_callback)
        _callback(true);
    GetRuntime().Destroy(GetObject());
}
