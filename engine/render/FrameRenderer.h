#pragma once
#include "engine/render/CanvasViewport.h"
#include "engine/render/FrameSignature.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/UiDrawList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace wp {

class GlWorldRenderer;
class Renderer;
class Runtime;

// One whole picture of the app: the background (the 3D camera's colour, black without one), the
// camera-mode canvases, the 3D scene, then the overlay canvases, with the reference canvas
// fitted into the output. Backends draw the screen with Draw; the recorder takes what the 3D
// camera sees (no overlay interface) either from the screen's own drawing
// (TakeCameraViewFromNextDraw: a read-back between the layers, for hosts that draw every frame)
// or with a drawing of its own (DrawCameraView).
class FrameRenderer {
public:
    struct Stats {
        int canvases { 0 };
        int items { 0 };
        UiRenderer::Stats ui;
        WorldRenderer::Stats world;
        // Time this Draw spent handing the camera view over (read-back and the taker's call).
        double cameraViewMs { 0 };
    };
    // Gets the taken camera view: ok, and its size in pixels.
    using CameraViewTaken = std::function<void(bool ok, int width, int height)>;

    explicit FrameRenderer(Renderer& renderer);
    ~FrameRenderer();

    // Into the renderer's current target (window back buffer or surface); the caller presents.
    void Draw(Runtime& runtime);
    // Draws like Draw only when the picture would differ from the last one drawn (see
    // FrameSignature), when a camera view is waiting to be taken, or after Invalidate; true when
    // it drew (and so the caller presents). A window keeps showing its last presented picture.
    bool DrawIfChanged(Runtime& runtime);
    // The next DrawIfChanged draws whatever the signature says: the screen's content was lost
    // (exposed, resized) or drawn by someone else.
    void Invalidate() { _drawnValid = false; }
    // Camera-mode canvases and the 3D scene at width x height, read back as RGBA rows (top first).
    bool DrawCameraView(Runtime& runtime, int width, int height, std::vector<uint8_t>& rgba,
        Renderer::PixelOrder order = Renderer::PixelOrder::Rgba);

    // The next Draw reads the camera view back before the overlay goes on (at the size it has
    // on the screen) into pixels and calls taken during that Draw. Bgra, the targets' own
    // layout, is a plain copy. One request at a time: a new one replaces the last without
    // calling it.
    void TakeCameraViewFromNextDraw(std::vector<uint8_t>* pixels, Renderer::PixelOrder order, CameraViewTaken taken);
    // Withdraws the request for these pixels, if it is still pending; taken is not called.
    void DropCameraViewRequest(const std::vector<uint8_t>* pixels);
    // The camera view's area in the output as last drawn.
    SDL_Rect ScreenViewArea() const;

    // Points the renderer at the runtime's content pictures ("pictures" under the content folder).
    // Drawing does it too; backends call it before frames so that native sizes asked during
    // layout find the pictures before anything was drawn.
    void SyncPictureFolder(Runtime& runtime);

    Renderer& GetRenderer() { return _renderer; }
    UiRenderer& Ui() { return _ui; }
    WorldRenderer& World() { return _world; }
    const Stats& LastStats() const { return _stats; }
    // The viewport of the last drawn frame.
    const CanvasViewport& Viewport() const { return _viewport; }

private:
    // Everything a drawing reads from the runtime: the viewport, the draw list, the 3D scene.
    void Prepare(Runtime& runtime);
    void Sign(FrameSignature& signature) const;
    // When the 3D layer is drawn: for the frame that shows it (screenshots, the recorder's own
    // drawing), or a frame behind, by GL while the main thread goes on (the window's frames).
    enum class WorldTiming { ThisFrame, FrameBehind };
    void DrawPrepared(bool withOverlay, WorldTiming timing);
    void DrawWhole(WorldTiming timing);
    bool StartGl();
    void ReportCover(Runtime& runtime) const;
    void BeginWorld();
    WorldRenderer::Stats DrawWorldFrameBehind();
    void DropPipelinedWorld();
    WorldRenderer::Stats FinishWorld();
    void HandOverCameraView();

    Renderer& _renderer;
    UiRenderer _ui;
    WorldRenderer _world; // collects the 3D scene; draws it when there is no GL
    std::unique_ptr<GlWorldRenderer> _gl;
    bool _glTried { false };
    UiDrawList _list;
    Color _background {};
    FrameSignature _drawn;   // of the last picture drawn on the screen
    FrameSignature _current; // of the one prepared
    bool _drawnValid { false };
    // The item the last whole frame started from, when it covered the output.
    struct Cover {
        Object* object { nullptr };
        Rect rect {};
        float alpha { 0 };
    } _cover;
    FrameSignature _worldStarted; // the 3D scene of the layer last started a frame behind
    FrameSignature _worldCurrent;
    bool _worldStartedValid { false };
    CanvasViewport _viewport;
    Stats _stats;
    std::vector<uint8_t>* _viewPixels { nullptr };
    Renderer::PixelOrder _viewOrder { Renderer::PixelOrder::Bgra };
    CameraViewTaken _viewTaken;
};

} // namespace wp
