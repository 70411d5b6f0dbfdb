#pragma once
#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace wp {

class FrameRenderer;
class Runtime;

// What the 3D camera sees, as the recorder takes it: the camera-mode canvases (the camera
// picture) and the 3D scene, without the overlay interface, drawn at the size asked for. Backends
// provide one as a runtime service (Get<CameraViewCapture>()); it draws offscreen, so it can be
// called at any point of a frame without disturbing the screen.
class CameraViewCapture {
public:
    CameraViewCapture(Runtime& runtime, FrameRenderer& frames) : _runtime(runtime), _frames(frames) { }
    // RGBA rows, top first; false when the renderer cannot draw offscreen. Bgra skips the
    // conversion on this thread (the video recorder takes either).
    bool Capture(int width, int height, std::vector<uint8_t>& rgba, Renderer::PixelOrder order = Renderer::PixelOrder::Rgba);

private:
    Runtime& _runtime;
    FrameRenderer& _frames;
};

} // namespace wp
