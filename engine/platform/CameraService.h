#pragma once
#include "engine/platform/CameraPicture.h"

#include <memory>
#include <string>
#include <vector>

namespace wp {

// One camera the phone reports.
struct CameraDevice {
    std::string name;
    bool isFrontFacing { false };
};

// What a caller asks of a camera. The device opens at the size it offers nearest to this one
// (nearest in pixel count, then in aspect); a size alone never makes opening fail.
struct CameraRequest {
    int width { 1280 };
    int height { 720 };
    int fps { 30 };
};

struct CameraSize {
    int width { 0 };
    int height { 0 };
    bool operator==(const CameraSize&) const = default;
};

// The offered size nearest to the request: closest pixel count (by ratio, so 2x too big and 2x too
// small are equally far), then closest aspect (a size turned by 90° counts, as sensors are
// landscape and phones portrait), then the same orientation, then the earlier one. Empty offers
// give {0, 0}.
CameraSize NearestCameraSize(const std::vector<CameraSize>& offered, const CameraRequest& request);

// The phone's cameras: the device list and opening one for its live picture.
//
//     auto& cameras = runtime.GetServices().Get<wp::CameraService>();
//     auto devices = cameras.Devices();
//     if (!devices.empty())
//         if (auto picture = cameras.Open(devices[0].name, { 1080, 1920 }))
//             rawImage->SetTexture(picture);   // keep the shared_ptr; Stop() when done
class CameraService {
public:
    virtual ~CameraService() = default;
    // The cameras that can be opened now, in the phone's order.
    virtual std::vector<CameraDevice> Devices() = 0;
    // Opens the named device and starts its picture. Null when it cannot be opened (an unknown
    // name, a busy or broken device): an error line naming the device says why.
    virtual std::shared_ptr<CameraPicture> Open(const std::string& deviceName, const CameraRequest& request = {}) = 0;
};

} // namespace wp
