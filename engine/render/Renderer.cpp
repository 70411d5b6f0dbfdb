/*
 * Draws through SDL into a window, an owned surface or an offscreen texture, and owns the textures
 * used for it. Textures live in slots and callers hold an index with a generation, so a handle to
 * a destroyed texture resolves to nothing instead of to the slot's next user. Pictures are loaded
 * by name on first use and remembered, failures included. The frame counter, advanced by EndFrame,
 * gives the caches their ages: colour tiles, scratch targets, stretched copies and reloadable
 * textures are dropped by how long ago they were used. Several paths differ for software
 * renderers, where blending and scaling cost the most.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"

#include <SDL_image.h>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace wp {

namespace {
    void InitImageLoaders()
    {
        static bool done = false;
        if (done)
            return;
        // Set before the attempt, so a failure is reported once and not tried again for later
        // renderers.
        done = true;
        int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
        if ((IMG_Init(wanted) & wanted) != wanted)
            Log::Warning("Picture loading incomplete: {}", IMG_GetError());
    }

    // Picture names come from content tables and ad inventories: they must not reach files outside
    // the picture folder.
    bool IsSafeRelativeName(const std::filesystem::path& name)
    {
        if (name.empty() || name.is_absolute() || name.has_root_name() || name.has_root_directory())
            return false;
        // A ".." is refused wherever it stands, so "icons/../a.png" fails even though it would end
        // up inside the folder. Names such as "a..b" are fine, as whole path parts are compared.
        for (const auto& part : name)
            if (part == "..")
                return false;
        return true;
    }

    // Adding 0.5 rounds to the nearest step instead of down: 0.5 gives 127.5, then 128.
    Uint8 ToByte(float v) { return static_cast<Uint8>(Clamp01(v) * 255.f + 0.5f); }
}

// Returns null when not even a software renderer can be made. The fallback asks for no vsync.
std::unique_ptr<Renderer> Renderer::ForWindow(SDL_Window* window, bool vsync)
{
    std::unique_ptr<Renderer> r(new Renderer());
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r->_renderer = SDL_CreateRenderer(window, -1, flags);
    if (!r->_renderer) {
        Log::Warning("No accelerated renderer ({}); drawing in software", SDL_GetError());
        r->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->_renderer) {
        Log::Error("Cannot create a renderer: {}", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info {};
    SDL_GetRendererInfo(r->_renderer, &info);
    // Taken from the renderer actually made, not from the flags asked for. It decides about colour
    // tiles, stretched copies, screen-layout pictures and how streaming textures are scaled.
    r->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Log::Info("Renderer: {}", info.name ? info.name : "?");
    r->Init();
    return r;
}

// Draws into memory without a window. Sizes below 1 are raised to 1, and null is returned when SDL
// cannot make the surface or its renderer.
std::unique_ptr<Renderer> Renderer::ForSurface(int width, int height)
{
    std::unique_ptr<Renderer> r(new Renderer());
    r->_surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->_surface) {
        Log::Error("Cannot create a drawing surface: {}", SDL_GetError());
        return nullptr;
    }
    r->_renderer = SDL_CreateSoftwareRenderer(r->_surface);
    if (!r->_renderer) {
        Log::Error("Cannot create a software renderer: {}", SDL_GetError());
        SDL_FreeSurface(r->_surface);
        r->_surface = nullptr;
        return nullptr;
    }
    r->_software = true;
    r->Init();
    return r;
}

// Sets up what depends on the current _renderer. ResizeSurface runs it a second time on its new
// renderer, so it must not assume a first call.
void Renderer::Init()
{
    InitImageLoaders();
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    _text = std::make_unique<TextCache>(_renderer);
}

Renderer::~Renderer()
{
    // Textures go before the renderer they belong to, the text cache's included, and the surface
    // goes last because a software renderer draws into it.
    _text.reset();
    if (_offscreen)
        SDL_DestroyTexture(_offscreen);
    for (auto& [key, tile] : _tiles)
        SDL_DestroyTexture(tile.texture);
    DropScratch();
    for (auto& slot : _slots)
        if (slot.texture)
            SDL_DestroyTexture(slot.texture);
    if (_renderer)
        SDL_DestroyRenderer(_renderer);
    if (_surface)
        SDL_FreeSurface(_surface);
}

// Size of what is being drawn into now: the offscreen texture while it is active, then the
// surface, then the window's output in pixels.
int Renderer::OutputWidth() const
{
    if (_offscreenActive)
        return _offscreenWidth;
    if (_surface)
        return _surface->w;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return w;
}

int Renderer::OutputHeight() const
{
    if (_offscreenActive)
        return _offscreenHeight;
    if (_surface)
        return _surface->h;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return h;
}

// Works for surface renderers only and does nothing when the size already matches. Otherwise
// earlier texture handles stop working, streaming ones included, and their owners have to create
// them again.
bool Renderer::ResizeSurface(int width, int height)
{
    if (!_surface || width < 1 || height < 1)
        return false;
    if (_surface->w == width && _surface->h == height)
        return true;
    // The software renderer draws into the surface it was made with; textures belong to the
    // renderer, so they are made again (pictures on next use; streaming textures stay invalid).
    _text.reset();
    for (auto& [key, tile] : _tiles)
        SDL_DestroyTexture(tile.texture);
    _tiles.clear();
    DropScratch();
    for (auto& slot : _slots)
        if (slot.texture) {
            SDL_DestroyTexture(slot.texture);
            slot.texture = nullptr;
            // Raised so that handles from before the resize no longer match once the slot is used
            // again. Slots already empty had theirs raised by DestroyTexture.
            ++slot.generation;
        }
    // Rebuilt from scratch, since the list already held the slots that were empty before; adding
    // to it would hand out the same slot twice. Slot 0 is left out, as it is in TrimTextures.
    _freeSlots.clear();
    for (uint32_t i = 1; i < _slots.size(); ++i)
        _freeSlots.push_back(i);
    // Forgetting the names makes Picture load the files again for the new renderer. This also
    // gives pictures that failed before another try.
    _pictures.clear();
    _pictureSizes.clear();
    if (_offscreen) {
        SDL_DestroyTexture(_offscreen);
        _offscreen = nullptr;
        _offscreenActive = false;
    }
    SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_surface);
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    _renderer = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
    if (!_renderer) {
        Log::Error("Cannot resize the drawing surface: {}", SDL_GetError());
        return false;
    }
    Init();
    return true;
}

// Has no effect on a surface renderer, which has no display to wait for.
void Renderer::SetVSync(bool on)
{
    if (!_surface)
        SDL_RenderSetVSync(_renderer, on ? 1 : 0);
}

void Renderer::SetPictureFolder(std::filesystem::path folder)
{
    if (folder == _pictureFolder)
        return;
    // Names now mean other files: forget what was loaded (and what was missing).
    std::vector<TextureHandle> loaded;
    for (auto& [name, handle] : _pictures)
        if (handle.Valid())
            loaded.push_back(handle);
    // Cleared before the textures are destroyed: DestroyTexture erases matching names from this
    // map, which would upset a loop still walking it. That is why the handles were collected
    // first.
    _pictures.clear();
    _pictureSizes.clear();
    for (TextureHandle h : loaded)
        DestroyTexture(h);
    _pictureFolder = std::move(folder);
}

// Takes over the texture and returns the handle for its slot, reusing a free slot if there is one.
// Each field is reset because a reused slot still has its last owner's values; callers set format,
// opaque and reloadable afterwards.
TextureHandle Renderer::AddTexture(SDL_Texture* texture, int width, int height)
{
    uint32_t index;
    if (!_freeSlots.empty()) {
        index = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(_slots.size());
        _slots.push_back({});
    }
    Slot& slot = _slots[index];
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    slot.texture = texture;
    slot.width = width;
    slot.height = height;
    slot.format = StreamingFormat::Rgba32;
    slot.opaque = false;
    slot.reloadable = false;
    // A new texture counts as drawn now, so TrimTextures does not take it for the one idle longest
    // before it has been shown.
    slot.lastDrawn = _frame;
    // A reused slot keeps the generation that DestroyTexture raised, which is what sets its new
    // handle apart from the old ones.
    if (slot.generation == 0)
        slot.generation = 1;
    return { index, slot.generation };
}

// Loads a file and stores the result under key. A failure stores an invalid handle, so a missing
// picture costs one attempt and one warning, not one per frame, until the picture folder changes
// or the surface is resized.
TextureHandle Renderer::LoadPictureFile(const std::filesystem::path& file, const std::string& key)
{
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        Log::Warning("Picture not found: {}", key);
        _pictures[key] = {};
        return {};
    }
    // In the renderer's own layout blits need no conversion, and the alpha is easy to inspect.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!surface) {
        Log::Warning("Picture {} cannot be used: {}", key, SDL_GetError());
        _pictures[key] = {};
        return {};
    }
    bool opaque = true;
    // Looks for one pixel whose alpha is below 255 and stops there. Rows are stepped by pitch, as
    // SDL may pad them beyond width times 4.
    for (int y = 0; y < surface->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    // An opaque picture goes into a screen without alpha (a window's XRGB) in the screen's own
    // layout: copies and smooth enlargements then go straight onto it, without converting each
    // pixel (or, scaled, a stretch into a scratch picture first).
    if (opaque && _software && ScreenPixelFormat() == SDL_PIXELFORMAT_RGB888) {
        // If this conversion fails, the ARGB surface is still there and is used instead.
        if (SDL_Surface* screenLayout = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0)) {
            SDL_FreeSurface(surface);
            surface = screenLayout;
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        Log::Warning("Picture {} cannot be used: {}", key, SDL_GetError());
        _pictures[key] = {};
        return {};
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    TextureHandle handle = AddTexture(texture, w, h);
    _slots[handle.index].opaque = opaque;
    _slots[handle.index].reloadable = true;
    _pictures[key] = handle;
    // Kept apart from the handle: DestroyTexture forgets the handle but not the size, so
    // PictureSize can answer for a trimmed picture without loading it again.
    _pictureSizes[key] = { static_cast<float>(w), static_cast<float>(h) };
    return handle;
}

// Gives the picture for a name relative to the picture folder, loading it on first use.
// TrimTextures may destroy it later and forget the name, after which the next call loads it again;
// ask by name when drawing rather than keeping the handle.
TextureHandle Renderer::Picture(const std::string& name)
{
    auto it = _pictures.find(name);
    if (it != _pictures.end())
        return it->second;
    std::filesystem::path rel(name);
    if (!IsSafeRelativeName(rel)) {
        Log::Warning("Picture name refused: {}", name);
        _pictures[name] = {};
        return {};
    }
    std::filesystem::path file = _pictureFolder / rel;
    if (!rel.has_extension()) {
        // The first existing file wins, so "logo" finds logo.png before logo.jpg. If none exists,
        // the name is tried as it stands and the load reports it.
        for (const char* ext : { ".png", ".jpg", ".jpeg" }) {
            std::filesystem::path candidate = file;
            candidate += ext;
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec)) {
                file = candidate;
                break;
            }
        }
    }
    return LoadPictureFile(file, name);
}

TextureHandle Renderer::PictureFile(const std::filesystem::path& file)
{
    // The prefix keeps full paths apart from Picture's names, which share the map.
    std::string key = "file:" + file.string();
    auto it = _pictures.find(key);
    if (it != _pictures.end())
        return it->second;
    return LoadPictureFile(file, key);
}

// Answers from the remembered sizes if it can; otherwise the picture is loaded, and nothing is
// returned if that fails.
std::optional<Vec2> Renderer::PictureSize(const std::string& name)
{
    if (auto it = _pictureSizes.find(name); it != _pictureSizes.end())
        return it->second;
    return TextureSize(Picture(name));
}

TextureHandle Renderer::CreateStreamingTexture(int width, int height, StreamingFormat format, TextureRetention retention)
{
    if (width < 1 || height < 1)
        return {};
    // RGBA frames are stored in the renderer's own ARGB layout (swizzled on upload): the software
    // renderer copies those several times faster than any other layout.
    Uint32 pixelFormat = format == StreamingFormat::Yuv420 ? SDL_PIXELFORMAT_IYUV : SDL_PIXELFORMAT_ARGB8888;
    // Where alpha is unused and the screen has none either, the screen's own layout lets frames be
    // copied onto it without conversion.
    if (format == StreamingFormat::Rgbx32 && ScreenPixelFormat() == SDL_PIXELFORMAT_RGB888)
        pixelFormat = SDL_PIXELFORMAT_RGB888;
    SDL_Texture* texture = SDL_CreateTexture(_renderer, pixelFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) {
        Log::Error("Cannot create a {}x{} texture: {}", width, height, SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    TextureHandle handle = AddTexture(texture, width, height);
    _slots[handle.index].format = format;
    _slots[handle.index].reloadable = retention == TextureRetention::Reloadable;
    // Frames are usually enlarged; smooth enlarging costs the software renderer three times as
    // much as picking pixels, so only accelerated renderers smooth them.
    if (_software)
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return handle;
}

// Replaces the whole picture with RGBA rows, pitch bytes apart; the caller must supply as many
// rows as the texture is high. False for a stale handle, null pixels or a YUV texture, which goes
// through UpdateYuvTexture.
bool Renderer::UpdateTexture(TextureHandle texture, const void* pixels, int pitch, bool* opaque)
{
    SDL_Texture* t = Texture(texture);
    if (!t || !pixels || _slots[texture.index].format == StreamingFormat::Yuv420)
        return false;
    const Slot& slot = _slots[texture.index];
    void* dst = nullptr;
    int dstPitch = 0;
    if (SDL_LockTexture(t, nullptr, &dst, &dstPitch) != 0)
        return false;
    // RGBA bytes read as a little-endian word are 0xAABBGGRR; ARGB8888 is 0xAARRGGBB (and RGB888
    // the same with the top byte unused).
    static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "the swizzle below assumes a little-endian machine");
    std::vector<Uint32>& row = _swizzleRow;
    row.resize(static_cast<size_t>(slot.width));
    // Collects the AND of the pixels read: its top byte stays 0xFF only if each alpha was 0xFF, so
    // a single transparent pixel clears a bit for good.
    Uint32 alphas = 0xFF000000u;
    for (int y = 0; y < slot.height; ++y) {
        const auto* in = reinterpret_cast<const Uint8*>(pixels) + static_cast<ptrdiff_t>(y) * pitch;
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst) + static_cast<ptrdiff_t>(y) * dstPitch);
        // Copying the row first means the caller's pixels need not be aligned for 32-bit reads.
        std::memcpy(row.data(), in, row.size() * 4);
        for (size_t x = 0; x < row.size(); ++x) {
            Uint32 v = row[x];
            alphas &= v;
            // Swaps red and blue and keeps alpha and green: bytes 11 22 33 44 read as 0x44332211
            // and become 0x44112233.
            out[x] = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
        }
    }
    SDL_UnlockTexture(t);
    // Only reported to the caller; the slot's own opaque flag, which IsOpaque returns, is not
    // changed.
    if (opaque)
        *opaque = (alphas & 0xFF000000u) == 0xFF000000u;
    return true;
}

// Replaces a frame given as three planes, each with its own pitch. Refuses textures that were not
// created as Yuv420.
bool Renderer::UpdateYuvTexture(TextureHandle texture, const uint8_t* y, int yPitch, const uint8_t* u, int uPitch,
    const uint8_t* v, int vPitch)
{
    SDL_Texture* t = Texture(texture);
    if (!t || !y || !u || !v || _slots[texture.index].format != StreamingFormat::Yuv420)
        return false;
    return SDL_UpdateYUVTexture(t, nullptr, y, yPitch, u, uPitch, v, vPitch) == 0;
}

// A stale handle is ignored, so destroying twice does no harm even after the slot has been given
// to another texture.
void Renderer::DestroyTexture(TextureHandle texture)
{
    if (!Texture(texture))
        return;
    Slot& slot = _slots[texture.index];
    SDL_DestroyTexture(slot.texture);
    slot.texture = nullptr;
    ++slot.generation;
    _freeSlots.push_back(texture.index);
    // A name still pointing at the destroyed texture would keep returning a dead handle from
    // Picture; erased, it loads the file again.
    for (auto it = _pictures.begin(); it != _pictures.end();)
        it = it->second == texture ? _pictures.erase(it) : std::next(it);
}

// Resolves a handle, or gives null if it is invalid, out of range or from an earlier generation.
// Methods that index _slots by a caller's handle check it here first.
SDL_Texture* Renderer::Texture(TextureHandle texture) const
{
    if (!texture.Valid() || texture.index >= _slots.size())
        return nullptr;
    const Slot& slot = _slots[texture.index];
    return slot.generation == texture.generation ? slot.texture : nullptr;
}

std::optional<Vec2> Renderer::TextureSize(TextureHandle texture) const
{
    if (!Texture(texture))
        return std::nullopt;
    const Slot& slot = _slots[texture.index];
    return Vec2 { static_cast<float>(slot.width), static_cast<float>(slot.height) };
}

bool Renderer::IsOpaque(TextureHandle texture) const
{
    return Texture(texture) && _slots[texture.index].opaque;
}

void Renderer::MarkDrawn(TextureHandle texture)
{
    // Only the frame number is noted; TrimTextures compares it with its limit to find idle
    // textures.
    if (Texture(texture))
        _slots[texture.index].lastDrawn = _frame;
}

size_t Renderer::ReloadableBytes() const
{
    size_t bytes = 0;
    for (const Slot& slot : _slots)
        if (slot.texture && slot.reloadable)
            bytes += static_cast<size_t>(slot.width) * static_cast<size_t>(slot.height) * 4;
    return bytes;
}

// Destroys reloadable textures last drawn before frame `since`, the longest idle first, until the
// total fits the budget. Those drawn since then stay, so the total can remain above it.
void Renderer::TrimTextures(int64_t since)
{
    size_t bytes = ReloadableBytes();
    if (bytes <= _textureBudget)
        return;
    std::vector<uint32_t> idle;
    for (uint32_t i = 1; i < _slots.size(); ++i)
        if (_slots[i].texture && _slots[i].reloadable && _slots[i].lastDrawn < since)
            idle.push_back(i);
    std::sort(idle.begin(), idle.end(), [&](uint32_t a, uint32_t b) { return _slots[a].lastDrawn < _slots[b].lastDrawn; });
    for (uint32_t i : idle) {
        if (bytes <= _textureBudget)
            break;
        bytes -= static_cast<size_t>(_slots[i].width) * static_cast<size_t>(_slots[i].height) * 4;
        // Goes through DestroyTexture so that handles turn stale and picture names are forgotten,
        // which lets Picture load them again.
        DestroyTexture({ i, _slots[i].generation });
    }
}

namespace {
    constexpr int kTileSize = 128;
    constexpr size_t kMaxTiles = 32;
}

// Returns a 128×128 texture filled with one translucent colour, made on first use. FillRect copies
// it in place of a blended fill; null, if it cannot be made, sends FillRect back to the plain
// fill.
SDL_Texture* Renderer::TileOf(SDL_Color color)
{
    // One byte per channel, so different colours cannot share a key: red 255 with alpha 128 gives
    // 0xFF000080.
    uint32_t key = (static_cast<uint32_t>(color.r) << 24) | (static_cast<uint32_t>(color.g) << 16)
        | (static_cast<uint32_t>(color.b) << 8) | color.a;
    auto it = _tiles.find(key);
    if (it != _tiles.end()) {
        it->second.lastUsed = _frame;
        return it->second.texture;
    }
    if (_tiles.size() >= kMaxTiles) {
        // A fade goes through many colours; drop the one unused longest.
        auto oldest = std::min_element(_tiles.begin(), _tiles.end(), [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        SDL_DestroyTexture(oldest->second.texture);
        _tiles.erase(oldest);
    }
    SDL_Texture* tile = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTileSize, kTileSize);
    if (!tile)
        return nullptr;
    std::vector<Uint32> pixels(static_cast<size_t>(kTileSize) * kTileSize,
        (static_cast<Uint32>(color.a) << 24) | (static_cast<Uint32>(color.r) << 16) | (static_cast<Uint32>(color.g) << 8) | color.b);
    SDL_UpdateTexture(tile, nullptr, pixels.data(), kTileSize * 4);
    SDL_SetTextureBlendMode(tile, SDL_BLENDMODE_BLEND);
    _tiles[key] = { tile, _frame };
    return tile;
}

// Returns a target of at least the given size, one per pixel format. It may be larger and still
// hold earlier drawing, so callers must use only the area they have filled. A later call for the
// same format can replace it.
SDL_Texture* Renderer::ScratchTarget(Uint32 format, int width, int height)
{
    Scratch& scratch = _scratch[format];
    scratch.lastUsed = _frame;
    int w = 0, h = 0;
    if (scratch.texture && SDL_QueryTexture(scratch.texture, nullptr, nullptr, &w, &h) == 0 && w >= width && h >= height)
        return scratch.texture;
    if (scratch.texture)
        SDL_DestroyTexture(scratch.texture);
    // Grows in both directions and does not shrink: a 200×100 target asked for 100×300 becomes
    // 200×300. Alternating requests thus settle on one size instead of making a new texture each
    // time.
    scratch.texture = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, std::max(w, width), std::max(h, height));
    if (scratch.texture)
        return scratch.texture;
    // Removed on failure, so that the cache holds no entry without a texture.
    _scratch.erase(format);
    return nullptr;
}

// Draws part of a texture, scaled, into the top left of target, and puts back the state it
// touched. It can therefore be called in the middle of a frame, between other drawing.
void Renderer::StretchInto(SDL_Texture* target, SDL_Texture* texture, const SDL_Rect& src, int width, int height)
{
    SDL_Texture* current = SDL_GetRenderTarget(_renderer);
    SDL_Rect viewport {}, clip {};
    SDL_RenderGetViewport(_renderer, &viewport);
    const bool clipped = SDL_RenderIsClipEnabled(_renderer);
    SDL_RenderGetClipRect(_renderer, &clip);
    Uint8 red = 255, green = 255, blue = 255, alpha = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureColorMod(texture, &red, &green, &blue);
    SDL_GetTextureAlphaMod(texture, &alpha);
    SDL_GetTextureBlendMode(texture, &blend);

    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    // Copies pixels with their alpha instead of blending them over what the target held. The tint
    // is taken off as well, so the stored copy is neutral and can be tinted when it is drawn.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(_renderer, target);
    const SDL_Rect area { 0, 0, width, height };
    SDL_RenderCopy(_renderer, texture, &src, &area);
    SDL_SetRenderTarget(_renderer, current);
    // Setting a texture as target resets its viewport, so that one is restored by hand; for the
    // screen SDL brings its own viewport back.
    if (current)
        SDL_RenderSetViewport(_renderer, &viewport);
    SDL_RenderSetClipRect(_renderer, clipped ? &clip : nullptr);
    SDL_SetTextureColorMod(texture, red, green, blue);
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_SetTextureBlendMode(texture, blend);
}

// Returns a copy of the picture already scaled to width by height, or null, in which case the
// caller has to scale it while drawing. Software renderers only. A copy is made once the same
// request comes in two frames running, so a picture whose size changes every frame does not fill
// the cache.
SDL_Texture* Renderer::StretchedPicture(TextureHandle picture, const SDL_Rect& src, int width, int height)
{
    SDL_Texture* texture = Texture(picture);
    const size_t bytes = static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)) * 4;
    // One copy may take up at most a quarter of the budget, so a single large picture cannot push
    // out the rest.
    if (!texture || !_software || width <= 0 || height <= 0 || bytes > kStretchedBudget / 4)
        return nullptr;
    const StretchKey key { picture.index, picture.generation, src.x, src.y, src.w, src.h, width, height };
    auto [it, fresh] = _stretched.try_emplace(key);
    Stretched& stretched = it->second;
    if (stretched.texture) {
        stretched.lastUsed = _frame;
        return stretched.texture;
    }
    // Asked first in frame 10, this returns null; asked again in frame 11, it builds the copy. A
    // second request within frame 10 does not count, and a gap starts the wait over.
    const bool askedLastFrame = !fresh && stretched.lastUsed == _frame - 1;
    stretched.lastUsed = _frame;
    if (!askedLastFrame)
        return nullptr;
    Uint32 format = 0;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    stretched.texture = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!stretched.texture)
        return nullptr;
    StretchInto(stretched.texture, texture, src, width, height);
    // Recorded only when the texture exists. TrimStretched subtracts this same figure, so the
    // running total stays in step with the entries.
    stretched.bytes = bytes;
    _stretchedBytes += bytes;
    return stretched.texture;
}

// Runs at the end of each frame in two passes: first it drops copies that have lost their picture
// or gone unused, then the oldest ones until the total fits the budget.
void Renderer::TrimStretched()
{
    auto drop = [&](std::map<StretchKey, Stretched>::iterator it) {
        if (it->second.texture)
            SDL_DestroyTexture(it->second.texture);
        _stretchedBytes -= it->second.bytes;
        return _stretched.erase(it);
    };
    for (auto it = _stretched.begin(); it != _stretched.end();) {
        const StretchKey& k = it->first;
        // The generation shows whether the slot still holds the picture the copy was made from, or
        // has been emptied or reused since.
        const bool pictureGone = k.index >= _slots.size() || _slots[k.index].generation != k.generation || !_slots[k.index].texture;
        // Entries still waiting for their second request age out here too, after more than 60
        // frames without one.
        it = pictureGone || _frame - it->second.lastUsed > 60 ? drop(it) : std::next(it);
    }
    while (_stretchedBytes > kStretchedBudget) {
        auto oldest = _stretched.end();
        for (auto it = _stretched.begin(); it != _stretched.end(); ++it)
            if (it->second.texture && (oldest == _stretched.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        // Without this the loop would not end if no entry with a texture were left while the total
        // was still too high.
        if (oldest == _stretched.end())
            break;
        drop(oldest);
    }
}

// Layout of the surface or window itself, even while drawing goes to a texture. Pictures and
// streaming textures choose their layout by it, as they outlive the current target.
// OutputPixelFormat gives the layout of the current target instead.
Uint32 Renderer::ScreenPixelFormat() const
{
    if (_surface)
        return _surface->format->format;
    if (SDL_Window* window = SDL_RenderGetWindow(_renderer))
        return SDL_GetWindowPixelFormat(window);
    return SDL_PIXELFORMAT_UNKNOWN;
}

Uint32 Renderer::OutputPixelFormat() const
{
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    if (SDL_Texture* target = SDL_GetRenderTarget(_renderer))
        SDL_QueryTexture(target, &format, nullptr, nullptr, nullptr);
    else if (_surface)
        format = _surface->format->format;
    else if (SDL_Window* window = SDL_RenderGetWindow(_renderer))
        format = SDL_GetWindowPixelFormat(window);
    return format;
}

// Drops the stretched copies along with the scratch targets. Both belong to the renderer, so this
// has to run before that is destroyed.
void Renderer::DropScratch()
{
    for (auto& [key, stretched] : _stretched)
        if (stretched.texture)
            SDL_DestroyTexture(stretched.texture);
    _stretched.clear();
    _stretchedBytes = 0;
    for (auto& [format, scratch] : _scratch)
        SDL_DestroyTexture(scratch.texture);
    _scratch.clear();
}

// Fills in one of three ways: opaque colours directly, translucent ones by a blended fill, and on
// a software renderer by copying a tile of the colour. Empty rectangles and zero alpha draw
// nothing.
void Renderer::FillRect(const SDL_FRect& rect, SDL_Color color)
{
    if (color.a == 0 || rect.w <= 0 || rect.h <= 0)
        return;
    if (color.a == 255) {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, 255);
        SDL_RenderFillRectF(_renderer, &rect);
        // Blending is the state the rest of the drawing expects, so it is switched back on after
        // each opaque fill.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_Texture* tile = _software ? TileOf(color) : nullptr;
    if (!tile) {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(_renderer, &rect);
        return;
    }
    // Whole pixels, as a fill would cover them; each piece is copied 1:1.
    int x0 = static_cast<int>(std::lround(rect.x)), y0 = static_cast<int>(std::lround(rect.y));
    // The far edge is rounded, not the width, so rectangles that touch still meet: x 0.4 with
    // width 10.2 covers 0 to 11, and its neighbour starting at 10.6 begins at 11.
    int x1 = static_cast<int>(std::lround(rect.x + rect.w)), y1 = static_cast<int>(std::lround(rect.y + rect.h));
    for (int y = y0; y < y1; y += kTileSize)
        for (int x = x0; x < x1; x += kTileSize) {
            // The last piece in each direction is cut to fit: a width of 300 is drawn as 128, 128
            // and 44.
            SDL_Rect src { 0, 0, std::min(kTileSize, x1 - x), std::min(kTileSize, y1 - y) };
            SDL_Rect dst { x, y, src.w, src.h };
            SDL_RenderCopy(_renderer, tile, &src, &dst);
        }
}

// Clears the current target, screen or offscreen, and removes a clip left over from earlier
// drawing. Leaves blending on.
void Renderer::BeginFrame(Color clear)
{
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
    SDL_RenderClear(_renderer);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

// Call once per frame: ages are counted in calls, and StretchedPicture builds a copy only if the
// last request was exactly one count ago.
void Renderer::EndFrame()
{
    // A screen that no longer stretches pictures gives its scratch target back (8 MB at
    // 1080x1920 for a full-screen background).
    for (auto it = _scratch.begin(); it != _scratch.end();) {
        if (_frame - it->second.lastUsed > 60) {
            SDL_DestroyTexture(it->second.texture);
            it = _scratch.erase(it);
        } else {
            ++it;
        }
    }
    // Before the counter moves on, so that what was drawn in this frame has age 0.
    TrimStretched();
    ++_frame;
    _text->Age();
}

void Renderer::Present()
{
    SDL_RenderPresent(_renderer);
}

// Sends drawing to a texture of the given size until EndOffscreen. The texture is kept and reused
// while the size stays the same, with its old contents, so start with BeginFrame to clear it.
bool Renderer::BeginOffscreen(int width, int height)
{
    if (width < 1 || height < 1)
        return false;
    // Drawing returns to the screen first, as the texture may be destroyed just below and must not
    // be the target then.
    EndOffscreen();
    if (_offscreen && (_offscreenWidth != width || _offscreenHeight != height)) {
        SDL_DestroyTexture(_offscreen);
        _offscreen = nullptr;
    }
    if (!_offscreen) {
        _offscreen = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!_offscreen) {
            Log::Error("Cannot draw offscreen: {}", SDL_GetError());
            return false;
        }
        _offscreenWidth = width;
        _offscreenHeight = height;
    }
    if (SDL_SetRenderTarget(_renderer, _offscreen) != 0) {
        Log::Error("Cannot draw offscreen: {}", SDL_GetError());
        return false;
    }
    _offscreenActive = true;
    return true;
}

// Returns drawing to the screen but keeps the texture for the next BeginOffscreen;
// ReleaseOffscreen frees it.
void Renderer::EndOffscreen()
{
    if (!_offscreenActive)
        return;
    SDL_SetRenderTarget(_renderer, nullptr);
    _offscreenActive = false;
}

void Renderer::ReleaseOffscreen()
{
    EndOffscreen();
    if (_offscreen) {
        SDL_DestroyTexture(_offscreen);
        _offscreen = nullptr;
    }
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height, PixelOrder order)
{
    return ReadPixels(SDL_Rect { 0, 0, OutputWidth(), OutputHeight() }, rgba, width, height, order);
}

// Reads part of the current target. The area is cut to the output, and width and height report
// what was really read: x -10 with width 50 gives 40 pixels from x 0. Rows follow each other
// without padding.
bool Renderer::ReadPixels(const SDL_Rect& area, std::vector<uint8_t>& rgba, int& width, int& height, PixelOrder order)
{
    const SDL_Rect output { 0, 0, OutputWidth(), OutputHeight() };
    SDL_Rect rect {};
    if (!SDL_IntersectRect(&area, &output, &rect)) {
        // Nothing of the area lies on the output; rgba keeps its old contents.
        width = height = 0;
        return false;
    }
    width = rect.w;
    height = rect.h;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // ARGB8888 is a 32-bit word, which on a little-endian machine lies in memory as B, G, R, A;
    // RGBA32 is R, G, B, A in memory on every machine.
    const Uint32 format = order == PixelOrder::Bgra ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
    if (SDL_RenderReadPixels(_renderer, &rect, format, rgba.data(), width * 4) != 0) {
        Log::Error("Cannot read the picture back: {}", SDL_GetError());
        return false;
    }
    return true;
}

namespace {

// Also the length of the row pointer array in WritePngStrips, so the strip passed to it must not
// be larger.
constexpr int kPngStripRows = 64;

// libpng reports errors by jumping back to where the write started, so this part holds nothing
// that needs destroying. Rows come from `next`, a strip at a time.
bool WritePngStrips(std::FILE* out, int width, int height, int strip, bool (*next)(void*, int, int, png_bytep*), void* state,
    std::string& error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        error = "cannot start a PNG file";
        return false;
    }
    // Returns 0 at first; an error in a later libpng call comes back here with another value, and
    // the structures are freed. The error text belongs to the caller, so it survives the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (error.empty())
            error = "cannot encode the PNG file";
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int top = 0; top < height; top += strip) {
        // The last strip holds what is left: 150 rows are written as 64, 64 and 22.
        const int rows = std::min(strip, height - top);
        png_bytep rowPointers[kPngStripRows];
        if (!next(state, top, rows, rowPointers)) {
            error = "cannot read the screen";
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_write_rows(png, rowPointers, static_cast<png_uint_32>(rows));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// Writes the current target to a PNG file. Returns an empty string on success and otherwise the
// reason, with no half-written file left behind if removing it succeeds.
std::string Renderer::SavePng(const std::filesystem::path& file)
{
    // The screen is read back and encoded a strip of rows at a time, so a screenshot never holds a
    // second copy of the whole screen.
    const int width = OutputWidth(), height = OutputHeight();
    if (width < 1 || height < 1)
        return "cannot read the screen: nothing is drawn";
    struct Strips {
        Renderer* renderer;
        int width;
        std::vector<uint8_t> pixels;
        std::string sdlError;
    } strips { this, width, {}, {} };
    // Captures nothing, so it converts to the plain function pointer WritePngStrips takes; what it
    // needs comes through state.
    auto next = [](void* state, int top, int rows, png_bytep* rowPointers) {
        auto& self = *static_cast<Strips*>(state);
        int w = 0, h = 0;
        // ReadPixels cuts the area to the output, so a smaller result means that the output no
        // longer has the size written in the PNG header. That ends the write.
        if (!self.renderer->ReadPixels(SDL_Rect { 0, top, self.width, rows }, self.pixels, w, h) || w != self.width || h != rows) {
            self.sdlError = SDL_GetError();
            return false;
        }
        // These pointers last until the next strip is read into the same buffer, by which time
        // libpng has taken these rows.
        for (int i = 0; i < rows; ++i)
            rowPointers[i] = self.pixels.data() + size_t(i) * size_t(w) * 4;
        return true;
    };
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return "cannot write " + file.string() + ": " + std::strerror(errno);
    std::string error;
    bool ok = WritePngStrips(out, width, height, kPngStripRows, next, &strips, error);
    // The file is closed whether or not encoding worked. Closing also writes out buffered data, so
    // a full disk may show only here and must count as a failure.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        // Matches the text set in WritePngStrips word for word; change both together, or SDL's
        // reason is lost.
        if (error == "cannot read the screen")
            return error + ": " + strips.sdlError;
        return "cannot write " + file.string() + (error.empty() ? std::string() : ": " + error);
    }
    return {};
}

} // namespace wp
