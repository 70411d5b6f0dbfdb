#pragma once
#include "engine/render/CanvasViewport.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/UiDrawList.h"

#include <cstdint>
#include <vector>

namespace wp {

class Renderer;
class Runtime;

// One whole picture of the app: the background (the 3D camera's colour, black without one), the
// camera-mode canvases, the 3D scene, then the overlay canvases, with the reference canvas
// fitted into the output. Backends draw the screen with Draw; the recorder takes what the 3D
// camera sees (no overlay interface) with DrawCameraView.
class FrameRenderer {
public:
    struct Stats {
        int canvases { 0 };
        int items { 0 };
        UiRenderer::Stats ui;
        WorldRenderer::Stats world;
    };

    explicit FrameRenderer(Renderer& renderer);

    // Into the renderer's current target (window back buffer or surface); the caller presents.
    void Draw(Runtime& runtime);
    // Camera-mode canvases and the 3D scene at width x height, read back as RGBA rows (top first).
    bool DrawCameraView(Runtime& runtime, int width, int height, std::vector<uint8_t>& rgba,
        Renderer::PixelOrder order = Renderer::PixelOrder::Rgba);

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
    void DrawLayers(Runtime& runtime, bool withOverlay);

    Renderer& _renderer;
    UiRenderer _ui;
    WorldRenderer _world;
    UiDrawList _list;
    CanvasViewport _viewport;
    Stats _stats;
};

} // namespace wp
