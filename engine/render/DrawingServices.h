#pragma once
#include <memory>

namespace wp {

class CameraViewCapture;
class FontTextMeasurer;
class FrameRenderer;
class PictureSizeProvider;
class Renderer;
class Runtime;

// What a host that draws gives the runtime: the frame renderer over its Renderer, and the text
// measurer, sprite sizes and camera-view capture services that layout and recording use. They are
// provided on construction and withdrawn on destruction (they point into the renderer).
class DrawingServices {
public:
    // screenEveryFrame: the host draws the screen every frame (a window), so the camera view for
    // recording is taken from that drawing instead of a drawing of its own.
    DrawingServices(Runtime& runtime, Renderer& renderer, bool screenEveryFrame = false);
    ~DrawingServices();
    DrawingServices(const DrawingServices&) = delete;
    DrawingServices& operator=(const DrawingServices&) = delete;

    FrameRenderer& Frames() { return *_frames; }

private:
    Runtime& _runtime;
    std::unique_ptr<FrameRenderer> _frames;
    std::shared_ptr<FontTextMeasurer> _measurer;
    std::shared_ptr<PictureSizeProvider> _sizes;
    std::shared_ptr<CameraViewCapture> _capture;
};

} // namespace wp
