#pragma once
#include "engine/platform/CameraService.h"

#include <filesystem>
#include <string>
#include <vector>

namespace wp {

// The machine's V4L2 cameras: every /dev/video* node with the capture and streaming capability
// that offers MJPEG or YUYV pictures, named by the driver's card name (a second camera of the
// same name gets " (2)"). Opening picks the offered size nearest to the request, 30 fps where
// offered (else the fastest rate), YUYV when it reaches that rate (no decoding) and MJPEG
// otherwise, and reads the device through FFmpeg's video4linux2 input (CameraDeviceReader).
class V4l2Cameras : public CameraService {
public:
    struct Mode {
        CameraSize size;
        bool mjpeg { false };
        int maxFps { 0 };
    };
    struct Node {
        std::string name;
        std::filesystem::path path;
        std::vector<Mode> modes;
    };

    explicit V4l2Cameras(std::filesystem::path deviceFolder = "/dev");

    std::vector<CameraDevice> Devices() override;
    std::shared_ptr<CameraPicture> Open(const std::string& deviceName, const CameraRequest& request = {}) override;

    // The mode used for a request among a node's modes (nothing when it offers none).
    static const Mode* ChooseMode(const std::vector<Mode>& modes, const CameraRequest& request);

private:
    void Scan();

    std::filesystem::path _deviceFolder;
    std::vector<Node> _nodes;
};

} // namespace wp
