#include "engine/render/CameraFrameSource.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/render/CameraViewCapture.h"

#include <cmath>
#include <utility>

namespace wp {

CameraFrameSource::~CameraFrameSource()
{
    Detach();
}

void CameraFrameSource::Attach(Mp4Recorder* recorder)
{
    Detach();
    _recorder = recorder;
    _start = GetRuntime().GetTime().unscaledTime;
    _lastSlot = -1;
    _captured = 0;
    _warned = false;
    // The sound starts with the first picture: the mixer's next block is the clip's first sound,
    // so a sound played in this frame lands at the stamp of the picture that shows its cause.
    _soundTap = recorder->SoundTap();
    if (auto* mixer = GetRuntime().GetServices().Find<AudioMixer>(); mixer && _soundTap)
        mixer->AddTap(_soundTap);
    // The first frame is the picture at the moment of the tap.
    LateUpdate();
}

void CameraFrameSource::Detach()
{
    if (!_recorder)
        return;
    auto* capture = GetRuntime().GetServices().Find<CameraViewCapture>();
    if (_waiting) {
        if (capture)
            capture->Cancel(_waiting);
        _recorder->ReleaseFrame(_waiting);
        _waiting = nullptr;
    }
    if (capture)
        capture->Release();
    if (auto* mixer = GetRuntime().GetServices().Find<AudioMixer>(); mixer && _soundTap)
        mixer->RemoveTap(_soundTap.get());
    _soundTap.reset();
    _recorder = nullptr;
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
    auto* capture = GetRuntime().GetServices().Find<CameraViewCapture>();
    if (!capture) {
        if (!_warned)
            Log::Error("Recording without pictures: this backend cannot capture the camera view");
        _warned = true;
        return;
    }
    const auto order = options.pixelFormat == "bgra" ? Renderer::PixelOrder::Bgra : Renderer::PixelOrder::Rgba;
    if (capture->GetSource() == CameraViewCapture::Source::ScreenFrames) {
        if (_waiting) {
            // The last frame was not drawn: its slot stays a gap.
            capture->Cancel(_waiting);
            _recorder->ReleaseFrame(_waiting);
            _waiting = nullptr;
        }
        int width = 0, height = 0;
        capture->ScreenViewSize(width, height);
        std::vector<uint8_t>* frame = _recorder->AcquireFrame(width, height);
        if (!frame)
            return; // dropped (counted by the recorder), or the recorder gave up
        _lastSlot = slot;
        _waiting = frame;
        _waitingSlot = slot;
        capture->CaptureFromNextDraw(frame, order, [this](bool ok, int w, int h) { Taken(ok, w, h); });
        return;
    }
    std::vector<uint8_t>* frame = _recorder->AcquireFrame();
    if (!frame)
        return; // dropped (counted by the recorder), or the recorder gave up
    _lastSlot = slot;
    if (!capture->Capture(options.width, options.height, *frame, order)) {
        _recorder->ReleaseFrame(frame);
        return;
    }
    _recorder->SubmitFrame(frame, static_cast<double>(slot) / options.framesPerSecond);
    ++_captured;
}

void CameraFrameSource::Taken(bool ok, int width, int height)
{
    std::vector<uint8_t>* frame = std::exchange(_waiting, nullptr);
    if (!frame || !_recorder)
        return;
    if (!ok) {
        _recorder->ReleaseFrame(frame);
        return;
    }
    _recorder->SubmitFrame(frame, static_cast<double>(_waitingSlot) / _recorder->Options().framesPerSecond, width, height);
    ++_captured;
}

} // namespace wp
