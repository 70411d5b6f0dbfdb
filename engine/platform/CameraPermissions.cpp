/*
 * Derives the camera permission from whether the camera service lists a device, and caches the
 * answer in _known: -1 not looked yet, 0 denied, 1 granted. A plain query looks only while nothing
 * is cached, whereas a request looks again and posts its answer to the dispatcher.
 */
#include "engine/platform/CameraPermissions.h"

#include "engine/core/Log.h"

namespace wp {

CameraPermissions::CameraPermissions(std::shared_ptr<CameraService> cameras, MainThreadDispatcher& dispatcher)
    : _cameras(std::move(cameras)), _dispatcher(dispatcher)
{
}

CameraPermissions::~CameraPermissions() = default;

bool CameraPermissions::Look() const
{
    bool granted = _cameras && !_cameras->Devices().empty();
    // Logs only when the answer changes, which includes the first look because -1 equals neither 0
    // nor 1.
    if (_known != int(granted)) {
        if (granted)
            Log::Info("Camera permission granted: a camera can be opened");
        else
            Log::Info("Camera permission denied: no camera can be opened");
    }
    _known = granted ? 1 : 0;
    return granted;
}

bool CameraPermissions::HasCameraPermission() const { return _known < 0 ? Look() : _known == 1; }

void CameraPermissions::RequestCameraPermission(std::function<void(bool granted)> answered)
{
    bool granted = Look();
    // Without a callback the look above has still refreshed the cached answer.
    if (!answered)
        return;
    _dispatcher.Post([granted, answered = std::move(answered)] { answered(granted); });
}

} // namespace wp
