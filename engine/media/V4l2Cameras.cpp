/*
 * Finds the video4linux2 cameras in a device folder and opens one by name as a stream of pictures.
 * Both listing and opening start with a fresh scan, which probes the device nodes in number order
 * and replaces the stored list, so plugged or unplugged cameras are noticed on the next call. A
 * scan closes each descriptor again; the actual capture is left to CameraDeviceReader, which gets
 * the node's path and the chosen mode as FFmpeg options. Names are made unique during the scan,
 * because a name is the only handle a caller passes back to open a camera.
 */
#include "engine/media/V4l2Cameras.h"

#include "engine/core/Log.h"
#include "engine/media/CameraDeviceReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace wp {

namespace {

int Ioctl(int fd, unsigned long request, void* argument)
{
    // A signal that arrives during the call makes it fail with EINTR; repeating it keeps the
    // enumeration loops from taking that for the end of a list.
    int result;
    do
        result = ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

// The fastest rate a size offers in a pixel format (0: the driver does not say; taken as 30).
int MaxFps(int fd, uint32_t pixelFormat, uint32_t width, uint32_t height)
{
    int best = 0;
    v4l2_frmivalenum interval {};
    interval.pixel_format = pixelFormat;
    interval.width = width;
    interval.height = height;
    // The driver ends the list by failing the call for an index past the last entry.
    for (interval.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
        // Entries are intervals (seconds per picture), so a range's shortest interval is its
        // fastest rate, and a rate is the fraction turned over: 1/30 s gives 30 / 1 = 30 fps. The
        // integer division rounds down.
        const v4l2_fract* fraction = interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? &interval.discrete : &interval.stepwise.min;
        if (fraction->numerator > 0)
            best = std::max(best, static_cast<int>(fraction->denominator / fraction->numerator));
        // A range is described by one entry, so there is nothing more to enumerate.
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
            break;
    }
    return best > 0 ? best : 30;
}

// Walks formats, then sizes, then rates, and yields one mode for each combination. The result is
// empty when the node offers neither MJPEG nor YUYV, which makes Scan drop the node.
std::vector<V4l2Cameras::Mode> Modes(int fd)
{
    std::vector<V4l2Cameras::Mode> modes;
    v4l2_fmtdesc description {};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (description.index = 0; Ioctl(fd, VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
        uint32_t format = description.pixelformat;
        if (format != V4L2_PIX_FMT_MJPEG && format != V4L2_PIX_FMT_YUYV)
            continue;
        v4l2_frmsizeenum size {};
        size.pixel_format = format;
        for (size.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                uint32_t w = size.discrete.width, h = size.discrete.height;
                modes.push_back({ { int(w), int(h) }, format == V4L2_PIX_FMT_MJPEG, MaxFps(fd, format, w, h) });
                continue;
            }
            // A range: the common sizes inside it.
            for (auto [w, h] : { std::pair { 640u, 480u }, { 1280u, 720u }, { 1920u, 1080u } })
                if (w >= size.stepwise.min_width && w <= size.stepwise.max_width && h >= size.stepwise.min_height
                    && h <= size.stepwise.max_height)
                    modes.push_back({ { int(w), int(h) }, format == V4L2_PIX_FMT_MJPEG, MaxFps(fd, format, w, h) });
            break;
        }
    }
    return modes;
}

// Expects a name that starts with "video" and reads the digits after it: "video10" gives 10. A
// bare "video" makes stoi throw, which becomes -1 and so excludes the entry.
int NodeNumber(const std::string& name)
{
    try {
        return std::stoi(name.substr(5));
    } catch (...) {
        return -1;
    }
}

} // namespace

V4l2Cameras::V4l2Cameras(std::filesystem::path deviceFolder) : _deviceFolder(std::move(deviceFolder)) { }

void V4l2Cameras::Scan()
{
    std::vector<std::pair<int, std::filesystem::path>> paths;
    // With the error code, a folder that cannot be opened gives an empty iteration instead of an
    // exception, hence no cameras.
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(_deviceFolder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) == 0 && NodeNumber(name) >= 0)
            paths.push_back({ NodeNumber(name), entry.path() });
    }
    // Sorting by number puts video2 before video10, and makes the suffixes of equal names follow
    // node order rather than directory order.
    std::sort(paths.begin(), paths.end());
    std::vector<Node> nodes;
    for (auto& [number, path] : paths) {
        int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability capability {};
        bool usable = false;
        std::string card;
        if (Ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0) {
            // One camera may have several nodes. The capabilities field describes the whole device
            // and device_caps just this node, so the latter is preferred where the driver fills it
            // in; otherwise a metadata node could pass for a capture node.
            uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
            usable = (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
            card.assign(reinterpret_cast<const char*>(capability.card), strnlen(reinterpret_cast<const char*>(capability.card), sizeof capability.card));
        }
        std::vector<Mode> modes = usable ? Modes(fd) : std::vector<Mode> {};
        ::close(fd);
        if (modes.empty())
            continue;
        if (card.empty())
            card = path.filename().string();
        std::string name = card;
        // Three cameras called "Cam" become "Cam", "Cam (2)" and "Cam (3)": k rises until no
        // earlier node has the name.
        for (int k = 2; std::any_of(nodes.begin(), nodes.end(), [&](const Node& n) { return n.name == name; }); ++k)
            name = card + " (" + std::to_string(k) + ")";
        nodes.push_back({ name, path, std::move(modes) });
    }
    _nodes = std::move(nodes);
}

std::vector<CameraDevice> V4l2Cameras::Devices()
{
    Scan();
    std::vector<CameraDevice> devices;
    // A computer's camera looks at its user.
    for (auto& node : _nodes)
        devices.push_back({ node.name, true });
    return devices;
}

// Fixes the size first and compares rate and format only among modes of that size. The result
// points into the given vector, so it is valid only as long as that vector is unchanged.
const V4l2Cameras::Mode* V4l2Cameras::ChooseMode(const std::vector<Mode>& modes, const CameraRequest& request)
{
    std::vector<CameraSize> sizes;
    for (auto& mode : modes)
        sizes.push_back(mode.size);
    CameraSize size = NearestCameraSize(sizes, request);
    int wanted = request.fps > 0 ? request.fps : 30;
    const Mode* best = nullptr;
    auto score = [wanted](const Mode& m) {
        // Reaching the wanted rate first, then raw pictures (no decoding) among those, else the
        // faster rate.
        bool reaches = m.maxFps >= wanted;
        // Tuples compare from left to right. With 30 fps wanted, MJPEG at 30 beats YUYV at 10 on
        // the first element, while YUYV at 30 beats MJPEG at 60 on the second.
        return std::tuple { reaches, reaches && !m.mjpeg, m.maxFps, !m.mjpeg };
    };
    // The strict comparison keeps the earlier mode when two score the same.
    for (auto& mode : modes)
        if (mode.size == size && (!best || score(mode) > score(*best)))
            best = &mode;
    return best;
}

std::shared_ptr<CameraPicture> V4l2Cameras::Open(const std::string& deviceName, const CameraRequest& request)
{
    Scan();
    auto node = std::find_if(_nodes.begin(), _nodes.end(), [&](const Node& n) { return n.name == deviceName; });
    if (node == _nodes.end()) {
        Log::Error("Camera \"{}\" cannot be opened: no such device", deviceName);
        return nullptr;
    }
    // Scan keeps no node without modes, so the list is not empty here. The pointer refers into
    // _nodes and must not be used after another Scan.
    const Mode* mode = ChooseMode(node->modes, request);
    int wanted = request.fps > 0 ? request.fps : 30;
    // The device is not asked for more than the mode offers: a request for 60 fps on a 30 fps mode
    // opens at 30.
    int fps = std::min(wanted, mode->maxFps);
    CameraInput input;
    input.format = "video4linux2";
    input.url = node->path.string();
    input.options = {
        { "video_size", std::to_string(mode->size.width) + "x" + std::to_string(mode->size.height) },
        { "framerate", std::to_string(fps) },
        { "input_format", mode->mjpeg ? "mjpeg" : "yuyv422" },
    };
    auto opened = CameraDeviceReader::Open(deviceName, input, fps, {});
    if (!opened) {
        Log::Error("Camera \"{}\" cannot be opened: {} ({})", deviceName, opened.error(), input.url);
        return nullptr;
    }
    auto picture = std::move(opened).value();
    Log::Info("Camera \"{}\" opened at {}x{}, {} fps, {} ({})", deviceName, picture->Width(), picture->Height(), fps,
        mode->mjpeg ? "MJPEG" : "YUYV", input.url);
    return picture;
}

} // namespace wp
