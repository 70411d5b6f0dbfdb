#pragma once
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace wp {

class Runtime;

// What the 3D camera sees, as the recorder takes it: the camera-mode canvases (the camera
// picture) and the 3D scene, without the overlay interface. Backends provide one as a runtime
// service (Find<CameraViewCapture>()).
//
// Two ways to get it. A host that draws the screen every frame (a window) says so, and the view
// is then taken from that drawing (CaptureFromNextDraw): the layers the screen draws anyway are
// read back before the interface goes over them, at the size they have on the screen, and the
// recorder scales them on its worker; the main thread pays one read-back. A host that draws
// nothing during frames (headless) draws the view offscreen at the size asked for (Capture),
// which can be called at any point of a frame without disturbing the screen.
class CameraViewCapture {
public:
    enum class Source {
        OwnDrawing,   // Capture draws offscreen
        ScreenFrames, // the host draws every frame: CaptureFromNextDraw
    };

    CameraViewCapture(Runtime& runtime, FrameRenderer& frames, Source source = Source::OwnDrawing)
        : _runtime(runtime)
        , _frames(frames)
        , _source(source)
    {
    }

    Source GetSource() const { return _source; }

    // RGBA rows, top first; false when the renderer cannot draw offscreen. Bgra skips the
    // conversion on this thread (the video recorder takes either).
    bool Capture(int width, int height, std::vector<uint8_t>& rgba, Renderer::PixelOrder order = Renderer::PixelOrder::Rgba);

    // ScreenFrames: this frame's drawing puts the view into pixels (rows top first, at
    // ScreenViewSize) and calls taken(ok, width, height) on the main thread. A frame that is not
    // drawn leaves the request pending; Cancel withdraws it.
    void CaptureFromNextDraw(std::vector<uint8_t>* pixels, Renderer::PixelOrder order, FrameRenderer::CameraViewTaken taken);
    void Cancel(const std::vector<uint8_t>* pixels) { _frames.DropCameraViewRequest(pixels); }
    // Size of the view on the screen as last drawn.
    void ScreenViewSize(int& width, int& height) const;

    // The recording is over: memory kept for offscreen drawing goes back.
    void Release() { _frames.GetRenderer().ReleaseOffscreen(); }

private:
    Runtime& _runtime;
    FrameRenderer& _frames;
    Source _source;
};

} // namespace wp
