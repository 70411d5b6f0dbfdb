/*
 * Passes requests for the camera view on to the shared FrameRenderer, which holds the pending
 * request and the viewport.
 */
#include "engine/render/CameraViewCapture.h"

namespace wp {

bool CameraViewCapture::Capture(int width, int height, std::vector<uint8_t>& rgba, Renderer::PixelOrder order)
{
    return _frames.DrawCameraView(_runtime, width, height, rgba, order);
}

void CameraViewCapture::CaptureFromNextDraw(std::vector<uint8_t>* pixels, Renderer::PixelOrder order,
    FrameRenderer::CameraViewTaken taken)
{
    _frames.TakeCameraViewFromNextDraw(pixels, order, std::move(taken));
}

void CameraViewCapture::ScreenViewSize(int& width, int& height) const
{
    // Both edges are rounded, then subtracted: 218.75 to 781.25 gives 562.
    const SDL_Rect area = _frames.ScreenViewArea();
    width = area.w;
    height = area.h;
}

} // namespace wp
