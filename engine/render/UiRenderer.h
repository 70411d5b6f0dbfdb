#pragma once
#include "engine/ui/Image.h"
#include "engine/core/Math.h"
#include "engine/render/CanvasViewport.h"
#include "engine/render/TextureHandle.h"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace wp {

class Image;
class RawImage;
class Renderer;
class Text;
class TextureSource;
struct UiCanvasDraw;
struct UiDrawItem;

// Draws the UI's draw list with SDL_Renderer: images (sprite, run-time texture or plain colour;
// tint; preserved aspect; horizontal, vertical and radial fills as triangles), raw images with
// their UV rectangle, and texts (wrapped, aligned, truncated, best fit), each with its
// canvas-group alpha, rotation and scale, clipped by the masks above it. Axis-aligned quads go
// through SDL_RenderCopy; rotated, skewed or partial ones through SDL_RenderGeometry.
class UiRenderer {
public:
    struct Stats {
        int drawn { 0 };
        int skipped { 0 }; // transparent, empty or without pixels
        int covered { 0 }; // under an opaque picture over the whole output: not drawn
    };

    explicit UiRenderer(Renderer& renderer);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void DrawCanvas(const UiCanvasDraw& canvas, const CanvasViewport& viewport, size_t firstItem = 0);
    // The last item of the canvas that paints every pixel of the output opaquely (nothing drawn
    // before it shows), or none.
    std::optional<size_t> LastCover(const UiCanvasDraw& canvas, const CanvasViewport& viewport);
    // Counts items left out under a cover.
    void CountCovered(size_t items) { _stats.covered += static_cast<int>(items); }
    void DrawItem(const UiDrawItem& item, const CanvasViewport& viewport);
    // Restores the unclipped state after the last canvas; ages run-time texture uploads.
    void EndFrame();
    const Stats& FrameStats() const { return _stats; }
    void ResetStats() { _stats = {}; }

private:
    struct Upload {
        std::weak_ptr<TextureSource> owner;
        TextureHandle handle;
        int width { 0 };
        int height { 0 };
        uint64_t version { 0 };
        int64_t lastUsed { 0 };
        bool opaque { false };
    };
    using Quad = std::array<Vec2, 4>; // top left, top right, bottom right, bottom left

    void DrawSliced(const UiDrawItem& item, SDL_Texture* texture, Vec2 size, const Rect& rect,

        const Image::SliceBorder& border, SDL_Color color, const CanvasViewport& viewport);

    void DrawImage(const UiDrawItem& item, const Image& image, const CanvasViewport& viewport);
    void DrawRawImage(const UiDrawItem& item, const RawImage& raw, const CanvasViewport& viewport);
    void DrawText(const UiDrawItem& item, const Text& text, const CanvasViewport& viewport);
    // Screen-space quad with texture coordinates (texture may be null: a plain colour).
    // picture: the texture is that picture (its stretched copies may be kept).
    void DrawQuad(SDL_Texture* texture, const Quad& screen, const Quad& uv, SDL_Color color, bool opaque = false,
        TextureHandle picture = {});
    // Shrinks an axis-aligned copy of the whole texture to the part inside the output; false when
    // none of it is.
    bool CropToOutput(SDL_Texture* texture, bool flipH, bool flipV, SDL_FRect& dst, SDL_Rect& src) const;
    // A scaled copy that blends, tints or changes the pixel format (a window's), done as SDL's
    // software renderer does it (a plain stretch into a picture of the drawn size, then a 1:1
    // copy with the tint and blending: the same pixels) but through a kept scratch target
    // instead of a temporary allocated and cleared for every copy. False when the renderer draws
    // it as it is without one (accelerated, nearest scaling, no scaling, a plain copy in the
    // target's own format) or the scratch target cannot be made. A picture drawn at one size
    // frame after frame keeps its stretched copy (Renderer::StretchedPicture).
    bool CopyStretched(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, TextureHandle picture);
    // A triangle list; textured triangles are split small enough for the software renderer.
    void DrawTriangles(SDL_Texture* texture, const SDL_Vertex* vertices, int count);
    void SetClip(const UiDrawItem& item, const CanvasViewport& viewport);
    bool CoversOutput(const UiDrawItem& item, const CanvasViewport& viewport);
    SDL_Texture* Resolve(const std::shared_ptr<TextureSource>& source, Vec2* size, bool* opaque);

    Renderer& _renderer;
    std::unordered_map<const TextureSource*, Upload> _uploads;
    std::vector<SDL_Vertex> _triangles;
    int64_t _frame { 0 };
    bool _clipOn { false };
    SDL_Rect _clip {};
    Stats _stats;
};

} // namespace wp
