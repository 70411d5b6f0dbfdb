#pragma once
#include "engine/platform/CameraService.h"

#include <filesystem>

namespace wp {

// The camera of a machine without one: "Virtual camera", showing a painted backdrop of the
// content pack that drifts slowly, as a hand-held phone would, so calls and the AR mode work on
// every desktop. It offers 720×1280, 1080×1920 (upright) and 1280×720, 1920×1080 at 30 fps; the
// backdrop is decoded and scaled once at opening (a missing or broken picture fails the open)
// and kept as YUV 4:2:0, and a thread cuts each picture out of it as RGBA. Without the picture file it lists no device.
class VirtualCamera : public CameraService {
public:
    static constexpr const char* Name = "Virtual camera";
    static const std::vector<CameraSize>& OfferedSizes();

    explicit VirtualCamera(std::filesystem::path backdrop);

    std::vector<CameraDevice> Devices() override;
    std::shared_ptr<CameraPicture> Open(const std::string& deviceName, const CameraRequest& request = {}) override;

private:
    std::filesystem::path _backdrop;
};

} // namespace wp
