#pragma once
#include "engine/media/V4l2Cameras.h"
#include "engine/media/VirtualCamera.h"

#include <optional>

namespace wp {

// When the machine's cameras get the virtual camera beside them (the `VirtualCamera` setting):
// "auto" only when no camera is found, "on" always (last in the list), "off" never.
enum class VirtualCameraMode { Auto, On, Off };
std::optional<VirtualCameraMode> ParseVirtualCameraMode(const std::string& text);

// The window's cameras: the V4L2 devices and, as the mode says, the virtual camera.
class DesktopCameras : public CameraService {
public:
    DesktopCameras(VirtualCameraMode mode, std::filesystem::path backdrop, std::filesystem::path deviceFolder = "/dev");

    std::vector<CameraDevice> Devices() override;
    std::shared_ptr<CameraPicture> Open(const std::string& deviceName, const CameraRequest& request = {}) override;

private:
    bool OffersVirtual(const std::vector<CameraDevice>& machine) const;

    VirtualCameraMode _mode;
    V4l2Cameras _machine;
    VirtualCamera _virtual;
};

} // namespace wp
