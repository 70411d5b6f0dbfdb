#include "engine/render/CameraFrameSource.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/render/CameraViewCapture.h"

#include <cmath>

namespace wp {

void CameraFrameSource::Attach(Mp4Recorder* recorder)
{
    _recorder = recorder;
    _start = GetRuntime().GetTime().unscaledTime;
    _lastSlot = -1;
    _captured = 0;
    _warned = false;
    // The first frame is the picture at the moment of the tap.
    LateUpdate();
}

void CameraFrameSource::LateUpdate()
{
    if (!_recorder)
        return;
    const auto& options = _recorder->Options();
    const double elapsed = GetRuntime().GetTime().unscaledTime - _start;
    // A hair of tolerance: 1/60 s steps of a virtual clock add up to slightly less than k/30.
    const auto slot = static_cast<int64_t>(std::floor(elapsed * options.framesPerSecond + 1e-6));
    if (slot <= _lastSlot)
        return;
    auto* capture = GetRuntime().GetServices().Get<CameraViewCapture>();
    if (!capture) {
        if (!_warned)
            Log::Error("Recording without pictures: this backend cannot capture the camera view");
        _warned = true;
        return;
    }
    std::vector<uint8_t>* frame = _recorder->AcquireFrame();
    if (!frame)
        return; // dropped (counted by the recorder), or the recorder gave up
    _lastSlot = slot;
    const auto order = options.pixelFormat == "bgra" ? Renderer::PixelOrder::Bgra : Renderer::PixelOrder::Rgba;
    if (!capture->Capture(options.width, options.height, *frame, order)) {
        _recorder->ReleaseFrame(frame);
        return;
    }
    _recorder->SubmitFrame(frame, static_cast<double>(slot) / options.framesPerSecond);
    ++_captured;
}

} // namespace wp
