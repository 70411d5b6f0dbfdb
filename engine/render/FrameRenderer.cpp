#include "engine/render/FrameRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera3D.h"
#include "engine/render/GlWorldRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace wp {

FrameRenderer::FrameRenderer(Renderer& renderer) : _renderer(renderer), _ui(renderer) { }

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::SyncPictureFolder(Runtime& runtime)
{
    std::filesystem::path pictures = runtime.GetPaths().contentPath / "pictures";
    // Comparing first keeps the call made on every frame from setting the same folder again.
    if (_renderer.PictureFolder() != pictures)
        _renderer.SetPictureFolder(pictures);
}

void FrameRenderer::Prepare(Runtime& runtime)
{
    SyncPictureFolder(runtime);
    _viewport = CanvasViewport::Fit(_renderer.OutputWidth(), _renderer.OutputHeight(), Canvas::ReferenceSize());
    _world.Collect(runtime);
    const Camera3D* camera = _world.CollectedCamera();
    _background = camera ? camera->backgroundColor : Color { 0, 0, 0, 1 };
    _list.canvases.clear();
    if (UiSystem* ui = UiSystem::Find(runtime))
        ui->BuildDrawList(_list);
}

void FrameRenderer::Sign(FrameSignature& signature) const
{
    signature.Clear();
    signature.Add(static_cast<uint64_t>(_renderer.OutputWidth()) << 32 | static_cast<uint32_t>(_renderer.OutputHeight()));
    signature.Add(_viewport.screenRect);
    signature.Add(_renderer.PictureFolder().native());
    signature.Add(_background);
    signature.AddWorld(_world.CollectedCamera(), _world.CollectedLight(), _world.CollectedMeshes());
    signature.AddDrawList(_list);
}

void FrameRenderer::DrawPrepared(bool withOverlay, WorldTiming timing)
{
    _stats = {};
    _ui.ResetStats();
    _renderer.BeginFrame(_background);
    // The list comes camera-mode canvases first; the 3D scene goes between the two kinds.
    size_t overlay = 0;
    while (overlay < _list.canvases.size() && _list.canvases[overlay].canvas
        && _list.canvases[overlay].canvas->RenderMode() == CanvasRenderMode::Camera)
        ++overlay;
    // An opaque picture over the whole output (a full-screen view) hides everything drawn
    // before it: drawing starts there. The camera view handed to the recorder is what lies
    // under the interface, so a frame that hands it over draws the layers below in full.
    const size_t layers = withOverlay ? _list.canvases.size() : overlay;
    size_t fromCanvas = 0, fromItem = 0;
    bool worldCovered = false, covered = false;
    for (size_t k = layers; k-- > 0;) {
        if (k >= overlay && _viewPixels)
            continue;
        if (auto cover = _ui.LastCover(_list.canvases[k], _viewport)) {
            fromCanvas = k;
            fromItem = *cover;
            worldCovered = k >= overlay;
            covered = true;
            break;
        }
    }
    // What covers the screen a person sees (a frame that leaves the interface out, for the
    // recorder, tells nothing about it).
    if (withOverlay) {
        _cover = {};
        if (covered) {
            const UiDrawItem& item = _list.canvases[fromCanvas].items[fromItem];
            _cover = { item.object, item.geometry.rect, item.alpha };
        }
    }
    // GL draws the 3D layer while the camera picture is drawn here (or, a frame behind, while the
    // main thread goes on to the next frame); a 3D layer under an opaque full-screen view is not
    // drawn at all.
    const bool pipelined = timing == WorldTiming::FrameBehind && !worldCovered && StartGl();
    if (worldCovered)
        DropPipelinedWorld();
    else if (!pipelined)
        BeginWorld();
    auto drawCanvases = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const UiCanvasDraw& c = _list.canvases[i];
            if (i < fromCanvas) {
                _ui.CountCovered(c.items.size());
                continue;
            }
            _ui.DrawCanvas(c, _viewport, i == fromCanvas ? fromItem : 0);
            ++_stats.canvases;
            _stats.items += static_cast<int>(c.items.size());
        }
    };
    drawCanvases(0, overlay);
    _ui.EndFrame();
    if (pipelined)
        _stats.world = DrawWorldFrameBehind();
    else if (!worldCovered)
        _stats.world = FinishWorld();
    if (withOverlay && _viewPixels)
        HandOverCameraView();
    if (withOverlay) {
        drawCanvases(overlay, _list.canvases.size());
        _ui.EndFrame();
    }
    _stats.ui = _ui.FrameStats();
    _renderer.EndFrame();
}

bool FrameRenderer::StartGl()
{
    if (!_world.CollectedCamera())
        return false;
    // GL starts with the first 3D scene: screens without one never pay for a context.
    // WP_3D_PAINTER=1 keeps the SDL painter (for comparisons).
    if (!_glTried && !_world.CollectedMeshes().empty()) {
        _glTried = true;
        const char* painter = std::getenv("WP_3D_PAINTER");
        if (!painter || std::string(painter) != "1") {
            std::string error;
            _gl = GlWorldRenderer::Create(error);
            if (_gl)
                Log::Info("3D through {}", _gl->Description());
            else
                Log::Warning("3D without OpenGL ES ({}): drawn by SDL_Renderer", error);
        }
    }
    return _gl && !_gl->Failed();
}

void FrameRenderer::BeginWorld()
{
    _worldStartedValid = false; // drawn for this frame alone
    if (StartGl())
        _gl->Begin(_renderer.Sdl(), *_world.CollectedCamera(), _world.CollectedMeshes(), _world.CollectedLight(), _viewport.screenRect);
}

WorldRenderer::Stats FrameRenderer::FinishWorld()
{
    if (!_world.CollectedCamera())
        return {};
    if (_gl && !_gl->Failed())
        return _gl->Finish();
    return _world.DrawCollected(_renderer.Sdl(), _viewport.screenRect);
}

WorldRenderer::Stats FrameRenderer::DrawWorldFrameBehind()
{
    // The layer on show is the last scene started; a new one is drawn only when the scene moved.
    _worldCurrent.Clear();
    _worldCurrent.Add(_viewport.screenRect);
    _worldCurrent.AddWorld(_world.CollectedCamera(), _world.CollectedLight(), _world.CollectedMeshes());
    const bool changed = !_worldStartedValid || _worldCurrent != _worldStarted;
    std::swap(_worldStarted, _worldCurrent);
    _worldStartedValid = true;
    return _gl->DrawPipelined(_renderer.Sdl(), *_world.CollectedCamera(), _world.CollectedMeshes(), _world.CollectedLight(),
        _viewport.screenRect, changed);
}

void FrameRenderer::DropPipelinedWorld()
{
    _worldStartedValid = false;
    if (_gl)
        _gl->DropPipelined();
}

void FrameRenderer::DrawWhole(WorldTiming timing)
{
    const int64_t frame = _renderer.FrameNumber();
    const int64_t textFrame = _renderer.Text().FrameNumber();
    DrawPrepared(true, timing);
    // What this frame drew stays; what it did not may go, down to the budgets. Only whole frames
    // trim: the recorder's camera-view frames leave the interface out.
    _renderer.TrimTextures(frame);
    _renderer.Text().Trim(textFrame);
}

void FrameRenderer::Draw(Runtime& runtime)
{
    Prepare(runtime);
    Sign(_drawn);
    _drawnValid = true;
    DrawWhole(WorldTiming::ThisFrame);
    ReportCover(runtime);
}

// The layout pass leaves out what the cover hides while it stays as drawn.
void FrameRenderer::ReportCover(Runtime& runtime) const
{
    if (UiSystem* ui = UiSystem::Find(runtime))
        ui->SetCover(_cover.object, _cover.rect, _cover.alpha);
}

bool FrameRenderer::DrawIfChanged(Runtime& runtime)
{
    Prepare(runtime);
    Sign(_current);
    // A waiting camera view is taken from a drawing: the recorder gets its frame as before.
    // A 3D layer still being drawn is shown by the next frame drawn.
    if (_drawnValid && !_viewPixels && _current == _drawn && !(_gl && _gl->HasPendingLayer()))
        return false;
    std::swap(_drawn, _current);
    _drawnValid = true;
    DrawWhole(WorldTiming::FrameBehind);
    ReportCover(runtime);
    return true;
}

void FrameRenderer::TakeCameraViewFromNextDraw(std::vector<uint8_t>* pixels, Renderer::PixelOrder order,
    CameraViewTaken taken)
{
    _viewPixels = pixels;
    _viewOrder = order;
    _viewTaken = pixels ? std::move(taken) : nullptr;
}

void FrameRenderer::DropCameraViewRequest(const std::vector<uint8_t>* pixels)
{
    if (pixels && pixels == _viewPixels) {
        _viewPixels = nullptr;
        _viewTaken = nullptr;
    }
}

SDL_Rect FrameRenderer::ScreenViewArea() const
{
    const Rect& r = _viewport.screenRect;
    const int x = static_cast<int>(std::lround(r.x)), y = static_cast<int>(std::lround(r.y));
    return { x, y, static_cast<int>(std::lround(r.x + r.w)) - x, static_cast<int>(std::lround(r.y + r.h)) - y };
}

void FrameRenderer::HandOverCameraView()
{
    const auto start = std::chrono::steady_clock::now();
    // Taken out first: the taker may ask for the next frame's view from its call.
    std::vector<uint8_t>* pixels = std::exchange(_viewPixels, nullptr);
    CameraViewTaken taken = std::move(_viewTaken);
    _viewTaken = nullptr;
    int w = 0, h = 0;
    const bool ok = _renderer.ReadPixels(ScreenViewArea(), *pixels, w, h, _viewOrder);
    if (taken)
        taken(ok, w, h);
    _stats.cameraViewMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool FrameRenderer::DrawCameraView(Runtime& runtime, int width, int height, std::vector<uint8_t>& rgba,
    Renderer::PixelOrder order)
{
    if (!_renderer.BeginOffscreen(width, height))
        return false;
    CanvasViewport screen = _viewport;
    Prepare(runtime);
    DrawPrepared(false, WorldTiming::ThisFrame);
    int w = 0, h = 0;
    bool ok = _renderer.ReadPixels(rgba, w, h, order);
    _renderer.EndOffscreen();
    _viewport = screen;
    return ok;
}

} // namespace wp
