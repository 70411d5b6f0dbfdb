/*
 * Passes a capture request straight to the frame renderer with the stored runtime and returns its
 * result.
 */
#include "engine/render/CameraViewCapture.h"

#include "engine/render/FrameRenderer.h"

namespace wp {

bool CameraViewCapture::Capture(int width, int height, std::vector<uint8_t>& rgba, Renderer::PixelOrder order)
{
    return _frames.DrawCameraView(_runtime, width, height, rgba, order);
}

} // namespace wp
