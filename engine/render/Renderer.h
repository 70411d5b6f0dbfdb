#pragma once
#include "engine/core/Math.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextureHandle.h"

#include <SDL.h>
#include <cstdint>
#include <filesystem>
#include <map>
#include <tuple>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wp {

// Whether the renderer may let a texture go when it is short of room: pictures and the uploads of
// run-time pixels can be made again from their files or sources; other textures are kept.
enum class TextureRetention { Kept, Reloadable };

// Owns the SDL_Renderer and what it draws with: pictures loaded by name from the content folder
// (PNG, JPEG), textures whose pixels change every frame (camera and video pictures), and the text
// cache. Either draws into a window (hardware accelerated, software when that fails) or, headless,
// into a surface of its own through SDL's software renderer.
//
// Memory: what a frame draws stays; reloadable textures that recent frames did not draw are kept
// only up to a budget (the least recently drawn go first), so screens that are hidden give their
// pictures back while going back and forth between two screens reloads nothing.
class Renderer {
public:
    // Draws into the window; vsync asks the driver to pace Present().
    static std::unique_ptr<Renderer> ForWindow(SDL_Window* window, bool vsync);
    // Draws into a width x height surface; no video device needed.
    static std::unique_ptr<Renderer> ForSurface(int width, int height);
    // Reloadable textures kept beyond what the last frame drew: a few full-screen pictures.
    static constexpr size_t kDefaultTextureBudget = 16u << 20;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* Sdl() const { return _renderer; }
    bool IsSoftware() const { return _software; }
    // A target texture in this pixel format of at least width x height, kept from call to call
    // (made again with the surface; let go after a second of frames without use): room for a
    // drawing step that would otherwise need a fresh temporary. Null when it cannot be made.
    SDL_Texture* ScratchTarget(Uint32 format, int width, int height);
    // A picture's src part smoothly stretched to width x height, kept while it is drawn at that
    // size: a picture drawn scaled frame after frame (an icon laid out at another size than its
    // file's) is stretched once instead of every frame. Made the second frame in a row the same
    // size is asked for, so a picture whose size changes every frame (a pop-in) makes none;
    // null until then, or when it cannot be made. Let go after a second of frames without use,
    // with the picture, and beyond kStretchedBudget bytes (least recently drawn first).
    SDL_Texture* StretchedPicture(TextureHandle picture, const SDL_Rect& src, int width, int height);
    static constexpr size_t kStretchedBudget = 8u << 20;
    // Stretches src of texture into the top left width x height of target (a plain copy: no
    // tint, no blending), leaving the current target, viewport, clip and the texture's settings
    // as they were.
    void StretchInto(SDL_Texture* target, SDL_Texture* texture, const SDL_Rect& src, int width, int height);
    // The pixel format of what is drawn into now (the window, the surface or the offscreen target).
    Uint32 OutputPixelFormat() const;
    // The pixel format of the window or surface, whatever the current target.
    Uint32 ScreenPixelFormat() const;
    // Pixel size of what is drawn into (the offscreen target while one is set).
    int OutputWidth() const;
    int OutputHeight() const;
    // Surface renderers only: a new surface of that size (content is lost).
    bool ResizeSurface(int width, int height);
    void SetVSync(bool on);

    // ---- pictures
    // Pictures are named relative to this folder (usually the content folder's "pictures").
    void SetPictureFolder(std::filesystem::path folder);
    const std::filesystem::path& PictureFolder() const { return _pictureFolder; }
    // Loads once and keeps it. A name without extension tries .png, .jpg and .jpeg. A name that is
    // absolute or climbs out of the folder ("..") is refused; a missing picture is logged once and
    // gives an invalid handle from then on.
    TextureHandle Picture(const std::string& name);
    // A picture file anywhere (downloaded images), kept by its path.
    TextureHandle PictureFile(const std::filesystem::path& file);
    // Pixel size of a picture (for native-size layout); nothing when it cannot be loaded. Sizes
    // are remembered after the picture itself has been let go.
    std::optional<Vec2> PictureSize(const std::string& name);

    // ---- textures updated every frame
    TextureHandle CreateStreamingTexture(int width, int height, StreamingFormat format = StreamingFormat::Rgba32,
        TextureRetention retention = TextureRetention::Kept);
    // Whole-texture update: RGBA32 rows `pitch` bytes apart. `opaque`, when given, tells whether
    // every pixel's alpha was 255 (learnt in the same pass). An Rgbx32 texture in a layout
    // without alpha keeps none of it.
    bool UpdateTexture(TextureHandle texture, const void* pixels, int pitch, bool* opaque = nullptr);
    // Whole-texture update of a Yuv420 texture from its three planes.
    bool UpdateYuvTexture(TextureHandle texture, const uint8_t* y, int yPitch, const uint8_t* u, int uPitch,
        const uint8_t* v, int vPitch);
    void DestroyTexture(TextureHandle texture);
    SDL_Texture* Texture(TextureHandle texture) const;
    std::optional<Vec2> TextureSize(TextureHandle texture) const;
    // A picture without any transparent pixel: drawn unmodulated it can be copied, not blended.
    bool IsOpaque(TextureHandle texture) const;

    // ---- memory
    // A texture is drawn in the current frame (pictures and uploads are marked by the UI renderer).
    void MarkDrawn(TextureHandle texture);
    // Counts drawn frames (EndFrame).
    int64_t FrameNumber() const { return _frame; }
    // Bytes of reloadable textures kept beyond those of the last frame; 0 keeps only what is drawn.
    void SetTextureBudget(size_t bytes) { _textureBudget = bytes; }
    size_t TextureBudget() const { return _textureBudget; }
    // Lets go of reloadable textures not drawn since frame `since`, least recently drawn first,
    // until the reloadable textures fit the budget. Called after each full frame: frames drawn
    // only for the recorder (the camera view) must not push the interface out.
    void TrimTextures(int64_t since);
    // Bytes held by reloadable textures (pixels at 4 bytes each).
    size_t ReloadableBytes() const;

    // ---- drawing helpers
    // A plain rectangle (output pixels). Opaque colours are filled, translucent ones blended; the
    // software renderer blends a cached tile of the colour, which its blitter does several times
    // faster than a blended fill.
    void FillRect(const SDL_FRect& rect, SDL_Color color);

    // ---- text
    TextCache& Text() { return *_text; }

    // ---- frames
    // Clears the target and resets clipping and the draw colour.
    void BeginFrame(Color clear);
    // Ages the caches; call once per drawn frame.
    void EndFrame();
    void Present();

    // Draws into a width x height texture instead of the window or surface until EndOffscreen()
    // (frames for the video recorder are drawn this way). False when the renderer cannot.
    bool BeginOffscreen(int width, int height);
    void EndOffscreen();
    // Gives the offscreen target's memory back (a recording has ended); the next BeginOffscreen
    // makes it again.
    void ReleaseOffscreen();

    // Reads back what has been drawn into the current target (before Present for a window), as
    // rows of RGBA bytes, top row first. Bgra is the targets' own layout: a plain copy, no
    // conversion (the recorder converts on its worker thread instead).
    enum class PixelOrder { Rgba, Bgra };
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height, PixelOrder order = PixelOrder::Rgba);
    // Only the given area (output pixels, clipped to the output).
    bool ReadPixels(const SDL_Rect& area, std::vector<uint8_t>& rgba, int& width, int& height,
        PixelOrder order = PixelOrder::Rgba);
    // PNG of the current target; returns an error message or empty.
    std::string SavePng(const std::filesystem::path& file);

private:
    Renderer() = default;
    void Init();
    TextureHandle AddTexture(SDL_Texture* texture, int width, int height);
    TextureHandle LoadPictureFile(const std::filesystem::path& file, const std::string& key);

    struct Slot {
        SDL_Texture* texture { nullptr };
        int width { 0 };
        int height { 0 };
        uint32_t generation { 0 };
        StreamingFormat format { StreamingFormat::Rgba32 };
        bool opaque { false };
        bool reloadable { false };
        int64_t lastDrawn { 0 };
    };
    struct FillTile {
        SDL_Texture* texture { nullptr };
        int64_t lastUsed { 0 };
    };
    SDL_Texture* TileOf(SDL_Color color);

    SDL_Renderer* _renderer { nullptr };
    SDL_Surface* _surface { nullptr }; // owned, surface renderers only
    bool _software { false };
    std::unique_ptr<TextCache> _text;
    std::filesystem::path _pictureFolder;
    std::unordered_map<std::string, TextureHandle> _pictures; // also remembers misses (invalid)
    std::unordered_map<std::string, Vec2> _pictureSizes;      // survives letting pictures go
    size_t _textureBudget { kDefaultTextureBudget };
    std::vector<Slot> _slots { Slot {} };                     // slot 0 unused: index 0 is "none"
    std::vector<uint32_t> _freeSlots;
    SDL_Texture* _offscreen { nullptr }; // kept between frames once made
    bool _offscreenActive { false };
    std::unordered_map<uint32_t, FillTile> _tiles; // by RGBA
    struct Scratch {
        SDL_Texture* texture { nullptr };
        int64_t lastUsed { 0 };
    };
    std::unordered_map<uint32_t, Scratch> _scratch; // by pixel format
    void DropScratch();
    struct StretchKey {
        uint32_t index, generation;
        int x, y, w, h, width, height;
        bool operator<(const StretchKey& o) const
        {
            return std::tie(index, generation, x, y, w, h, width, height) < std::tie(o.index, o.generation, o.x, o.y, o.w, o.h, o.width, o.height);
        }
    };
    struct Stretched {
        SDL_Texture* texture { nullptr }; // null: asked for once, in frame lastUsed
        int64_t lastUsed { 0 };
        size_t bytes { 0 };
    };
    std::map<StretchKey, Stretched> _stretched;
    size_t _stretchedBytes { 0 };
    void TrimStretched();
    int64_t _frame { 0 };
    std::vector<Uint32> _swizzleRow;
    int _offscreenWidth { 0 };
    int _offscreenHeight { 0 };
};

} // namespace wp
