#pragma once
#include "engine/core/Expected.h"
#include "engine/platform/LiveCameraPicture.h"

#include <map>
#include <memory>
#include <string>

namespace wp {

// Where a camera's pictures come from, as FFmpeg's device input names it: "video4linux2" with a
// /dev/video path and video_size / framerate / input_format options, or "lavfi" with a filter
// graph (tests and benchmarks).
struct CameraInput {
    std::string format;
    std::string url;
    std::map<std::string, std::string> options;
};

struct CameraReaderOptions {
    // No picture for this long (after the first, which may take twice as long) counts as the
    // device having stopped sending.
    double stallSeconds { 3.0 };
    int rotation { 0 };
    bool mirrored { false };
};

// Opens a camera through FFmpeg's device input and reads it on its own thread: each packet is
// decoded (MJPEG) or taken as it is (YUYV, raw video) and converted to RGBA into the picture's
// next buffer, so the main thread only swaps finished pictures in. The device opens on the
// calling thread, so a device that cannot be opened answers its reason at once; a read error, an
// unplugged device or a stall later fails the picture.
class CameraDeviceReader {
public:
    static Expected<std::shared_ptr<LiveCameraPicture>> Open(const std::string& deviceName,
        const CameraInput& input, int fps, const CameraReaderOptions& options);
};

} // namespace wp
