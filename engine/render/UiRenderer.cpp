#include "engine/render/UiRenderer.h"

#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace wp {

namespace {
    constexpr float kAxisEpsilon = 0.01f;

    // Rounds to nearest instead of cutting off: 0.5 gives 127.5 + 0.5, so 128. Alpha below about
    // 0.002 becomes 0, which is what DrawItem uses to skip an item.
    Uint8 ToByte(float v) { return static_cast<Uint8>(Clamp01(v) * 255.f + 0.5f); }

    // The alpha is the caller's times the tint's; the alpha of the graphic's own colour is not
    // read here. DrawItem tests the same product before anything is drawn.
    SDL_Color ColorOf(const Graphic& g, float alpha)
    {
        const Color& c = g.GetColor();
        const Color& t = g.Tint();
        return { ToByte(c.r * t.r), ToByte(c.g * t.g), ToByte(c.b * t.b), ToByte(alpha * t.a) };
    }

    // Corners of an element-space rectangle (y up) on the canvas: top left, top right, bottom
    // right, bottom left.
    std::array<Vec2, 4> CanvasCorners(const UiGeometry& g, const Rect& r)
    {
        // The top edge is the larger y here: a rectangle at (10, 20) sized 100 x 50 has its top
        // left at (10, 70) and its bottom left at (10, 20).
        return { g.toCanvas.Apply({ r.x, r.y + r.h }), g.toCanvas.Apply({ r.x + r.w, r.y + r.h }),
            g.toCanvas.Apply({ r.x + r.w, r.y }), g.toCanvas.Apply({ r.x, r.y }) };
    }

    std::array<Vec2, 4> ToScreen(const std::array<Vec2, 4>& q, const CanvasViewport& v)
    {
        return { v.ToScreen(q[0]), v.ToScreen(q[1]), v.ToScreen(q[2]), v.ToScreen(q[3]) };
    }

    // Listed in the same corner order as CanvasCorners, with v = 0 at the top row, so corner i of
    // a quad pairs with entry i here.
    const std::array<Vec2, 4> kWholeTexture { Vec2 { 0, 0 }, Vec2 { 1, 0 }, Vec2 { 1, 1 }, Vec2 { 0, 1 } };
}

UiRenderer::UiRenderer(Renderer& renderer) : _renderer(renderer) { }

// The map holds plain handles that free nothing by themselves. The renderer is used here, so it
// has to outlive this object.
UiRenderer::~UiRenderer()
{
    for (auto& [source, upload] : _uploads)
        _renderer.DestroyTexture(upload.handle);
}

void UiRenderer::DrawCanvas(const UiCanvasDraw& canvas, const CanvasViewport& viewport, size_t firstItem)
{
    _stats.covered += static_cast<int>(std::min(firstItem, canvas.items.size()));
    for (size_t i = firstItem; i < canvas.items.size(); ++i)
        DrawItem(canvas.items[i], viewport);
}

std::optional<size_t> UiRenderer::LastCover(const UiCanvasDraw& canvas, const CanvasViewport& viewport)
{
    for (size_t i = canvas.items.size(); i-- > 0;)
        if (CoversOutput(canvas.items[i], viewport))
            return i;
    return std::nullopt;
}

bool UiRenderer::CoversOutput(const UiDrawItem& item, const CanvasViewport& viewport)
{
    // The cheap tests first: this runs over every item of the frame, back to front.
    const UiGeometry& g = item.geometry;
    if (!item.graphic || !g.onCanvas || item.graphic->Kind() == GraphicKind::Text)
        return false;
    const float outW = static_cast<float>(_renderer.OutputWidth()), outH = static_cast<float>(_renderer.OutputHeight());
    auto coversOutput = [&](Vec2 a, Vec2 b) { return a.x <= 0 && a.y <= 0 && b.x >= outW && b.y >= outH; };
    if (!coversOutput(viewport.ToScreen({ g.rect.x, g.rect.y }), viewport.ToScreen({ g.rect.x + g.rect.w, g.rect.y + g.rect.h })))
        return false;
    const Affine2& m = g.toCanvas;
    if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f)
        return false; // turned: its bounds are not what it paints
    if (item.clipped
        && !coversOutput(viewport.ToScreen({ item.clip.x, item.clip.y }), viewport.ToScreen({ item.clip.x + item.clip.w, item.clip.y + item.clip.h })))
        return false;
    if (ColorOf(*item.graphic, item.alpha).a != 255)
        return false;
    if (item.graphic->Kind() == GraphicKind::RawImage) {
        const auto& raw = static_cast<const RawImage&>(*item.graphic);
        const Rect& uv = raw.UvRect();
        if (uv.x < 0 || uv.y < 0 || uv.x + uv.w > 1 || uv.y + uv.h > 1)
            return false;
        if (raw.Texture()) {
            auto it = _uploads.find(raw.Texture().get());
            return it != _uploads.end() && it->second.owner.lock() == raw.Texture() && it->second.version == raw.Texture()->Version()
                && it->second.opaque;
        }
        if (raw.TextureName().empty())
            return false;
        TextureHandle h = _renderer.Picture(raw.TextureName());
        return _renderer.Texture(h) && _renderer.IsOpaque(h);
    }
    const auto& image = static_cast<const Image&>(*item.graphic);
    if (image.Type() == ImageType::Filled && image.FillAmount() < 1)
        return false;
    if (image.Texture()) {
        // Known once uploaded: the first frame of a new picture draws what is under it too.
        auto it = _uploads.find(image.Texture().get());
        if (it == _uploads.end() || it->second.owner.lock() != image.Texture() || it->second.version != image.Texture()->Version()
            || !it->second.opaque)
            return false;
        if (image.PreserveAspect())
            return false;
        return true;
    }
    if (image.Sprite().empty())
        return true; // a plain colour
    TextureHandle h = _renderer.Picture(image.Sprite());
    if (!_renderer.Texture(h))
        return true; // a missing picture leaves its plain colour
    if (!_renderer.IsOpaque(h))
        return false;
    if (image.PreserveAspect()) {
        const Vec2 size = *_renderer.TextureSize(h);
        if (size.y <= 0)
            return false;
        const Rect r = Image::FitAspect(g.localRect, size.x / size.y);
        const auto q = ToScreen(CanvasCorners(g, r), viewport);
        return coversOutput({ std::min(q[0].x, q[2].x), std::min(q[0].y, q[2].y) }, { std::max(q[0].x, q[2].x), std::max(q[0].y, q[2].y) });
    }
    return true;
}

void UiRenderer::DrawItem(const UiDrawItem& item, const CanvasViewport& viewport)
{
    // Tested before SetClip, so an invisible item causes no clip change. The alpha is compared as
    // a byte because that is the precision it would be drawn with.
    if (!item.graphic || !item.geometry.onCanvas || ToByte(item.alpha * item.graphic->Tint().a) == 0) {
        ++_stats.skipped;
        return;
    }
    SetClip(item, viewport);
    // The casts are unchecked: Kind() has to agree with the real class of the graphic.
    switch (item.graphic->Kind()) {
    case GraphicKind::Image: DrawImage(item, static_cast<const Image&>(*item.graphic), viewport); break;
    case GraphicKind::RawImage: DrawRawImage(item, static_cast<const RawImage&>(*item.graphic), viewport); break;
    case GraphicKind::Text: DrawText(item, static_cast<const Text&>(*item.graphic), viewport); break;
    }
}

// Tells SDL only about changes, so a run of items under the same mask sets the clip once. This
// works as long as nothing else changes SDL's clip between items.
void UiRenderer::SetClip(const UiDrawItem& item, const CanvasViewport& viewport)
{
    SDL_Renderer* r = _renderer.Sdl();
    if (!item.clipped) {
        if (_clipOn) {
            SDL_RenderSetClipRect(r, nullptr);
            _clipOn = false;
        }
        return;
    }
    Vec2 a = viewport.ToScreen({ item.clip.x, item.clip.y });
    Vec2 b = viewport.ToScreen({ item.clip.x + item.clip.w, item.clip.y + item.clip.h });
    // Rounds outwards so that partly covered edge pixels stay visible: 10.4 to 50.2 becomes x = 10
    // and a width of 51 - 10 = 41. If the second corner lies before the first, the size is held at
    // 0.
    SDL_Rect clip { static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)), 0, 0 };
    clip.w = std::max(0, static_cast<int>(std::ceil(b.x)) - clip.x);
    clip.h = std::max(0, static_cast<int>(std::ceil(b.y)) - clip.y);
    if (_clipOn && clip.x == _clip.x && clip.y == _clip.y && clip.w == _clip.w && clip.h == _clip.h)
        return;
    // SDL treats an empty clip rectangle as "no clipping"; a one-pixel rectangle far outside the
    // target clips everything instead.
    SDL_Rect effective = clip.w > 0 && clip.h > 0 ? clip : SDL_Rect { -10, -10, 1, 1 };
    SDL_RenderSetClipRect(r, &effective);
    // Remembers the requested rectangle, not the substitute, so that the comparison above also
    // matches when an empty clip is asked for again.
    _clip = clip;
    _clipOn = true;
}

void UiRenderer::EndFrame()
{
    if (_clipOn) {
        SDL_RenderSetClipRect(_renderer.Sdl(), nullptr);
        _clipOn = false;
    }
    ++_frame;
    for (auto it = _uploads.begin(); it != _uploads.end();) {
        if (it->second.owner.expired() || _frame - it->second.lastUsed > 120 || !_renderer.Texture(it->second.handle)) {
            _renderer.DestroyTexture(it->second.handle);
            it = _uploads.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Texture* UiRenderer::Resolve(const std::shared_ptr<TextureSource>& source, Vec2* size, bool* opaque)
{
    if (!source || source->Width() < 1 || source->Height() < 1)
        return nullptr;
    auto it = _uploads.find(source.get());
    // The same address may now belong to another source: the weak owner tells.
    if (it != _uploads.end() && it->second.owner.lock() != source) {
        _renderer.DestroyTexture(it->second.handle);
        _uploads.erase(it);
        it = _uploads.end();
    }
    // A new size, or a texture the renderer let go (over its budget, or its surface was remade),
    // is uploaded anew.
    if (it != _uploads.end()
        && (it->second.width != source->Width() || it->second.height != source->Height() || !_renderer.Texture(it->second.handle))) {
        _renderer.DestroyTexture(it->second.handle);
        _uploads.erase(it);
        it = _uploads.end();
    }
    // Pixels are asked for only when they are uploaded: a generated source paints them then.
    if (it == _uploads.end() || it->second.version != source->Version()) {
        const uint8_t* p = source->Pixels();
        if (!p)
            return nullptr;
        // Camera and video frames are opaque: copying them beats blending, and they are kept in
        // the screen's own layout. Whether they are is learnt while uploading; a source that
        // turns out translucent (or opaque) gets a texture in the other layout, uploaded again.
        auto upload = [&](bool opaquePixels) {
            Upload u;
            u.owner = source;
            u.width = source->Width();
            u.height = source->Height();
            u.opaque = opaquePixels;
            u.handle = _renderer.CreateStreamingTexture(u.width, u.height, opaquePixels ? StreamingFormat::Rgbx32 : StreamingFormat::Rgba32,
                TextureRetention::Reloadable);
            if (!u.handle.Valid())
                return false;
            it = _uploads.emplace(source.get(), u).first;
            return true;
        };
        if (it == _uploads.end() && !upload(false))
            return nullptr;
        bool allOpaque = false;
        _renderer.UpdateTexture(it->second.handle, p, it->second.width * 4, &allOpaque);
        if (allOpaque != it->second.opaque) {
            _renderer.DestroyTexture(it->second.handle);
            _uploads.erase(it);
            it = _uploads.end();
            if (!upload(allOpaque))
                return nullptr;
            _renderer.UpdateTexture(it->second.handle, p, it->second.width * 4);
        }
        Upload& u = it->second;
        u.version = source->Version();
        // The renderer's copy is what is drawn from now on.
        source->ReleasePixels();
    }
    Upload& u = it->second;
    u.lastUsed = _frame;
    _renderer.MarkDrawn(u.handle);
    *size = { static_cast<float>(u.width), static_cast<float>(u.height) };
    if (opaque)
        *opaque = u.opaque;
    return _renderer.Texture(u.handle);
}

namespace {
    // SDL 2.26's software triangle filler overflows (and writes out of bounds) once a textured
    // triangle's screen area times its texel span passes about 2^29; 800-pixel triangles over an
    // 800-texel picture are enough. Textured triangles are split at their edge midpoints (exact:
    // texture coordinates are affine) until each piece stays far below that.
    constexpr double kTriangleBudget = 1 << 25;

    // Appends the triangle to out, or splits it into four and recurses. Halving the edges cuts the
    // cost to roughly an eighth per level. An 800-pixel triangle over 800 texels costs about 513
    // million, then 64 million, then 8 million, which is below the budget of 33.5 million: two
    // levels, 16 pieces.
    void Subdivide(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, float texW, float texH, int depth,
        std::vector<SDL_Vertex>& out)
    {
        float minX = std::min({ a.position.x, b.position.x, c.position.x }), maxX = std::max({ a.position.x, b.position.x, c.position.x });
        float minY = std::min({ a.position.y, b.position.y, c.position.y }), maxY = std::max({ a.position.y, b.position.y, c.position.y });
        // Texture coordinates are fractions, so they are scaled by the texture's size to get the
        // span in texels.
        float du = (std::max({ a.tex_coord.x, b.tex_coord.x, c.tex_coord.x }) - std::min({ a.tex_coord.x, b.tex_coord.x, c.tex_coord.x })) * texW;
        float dv = (std::max({ a.tex_coord.y, b.tex_coord.y, c.tex_coord.y }) - std::min({ a.tex_coord.y, b.tex_coord.y, c.tex_coord.y })) * texH;
        // Uses the bounding box, which is at least twice the triangle's area, so the estimate errs
        // on the high side. The floor of one texel keeps large triangles over a tiny span from
        // counting as free.
        double cost = static_cast<double>(maxX - minX + 1) * static_cast<double>(maxY - minY + 1) * static_cast<double>(std::max({ du, dv, 1.f }));
        // The depth limit ends the recursion for huge input, at no more than 4^8 = 65536 pieces
        // for one triangle.
        if (cost < kTriangleBudget || depth >= 8) {
            out.insert(out.end(), { a, b, c });
            return;
        }
        auto mid = [](const SDL_Vertex& p, const SDL_Vertex& q) {
            SDL_Vertex m;
            m.position = { (p.position.x + q.position.x) / 2, (p.position.y + q.position.y) / 2 };
            m.tex_coord = { (p.tex_coord.x + q.tex_coord.x) / 2, (p.tex_coord.y + q.tex_coord.y) / 2 };
            // The sums are computed as int, so 255 + 255 does not wrap before the halving. Equal
            // corner colours give the same colour at the midpoint.
            m.color = { static_cast<Uint8>((p.color.r + q.color.r) / 2), static_cast<Uint8>((p.color.g + q.color.g) / 2),
                static_cast<Uint8>((p.color.b + q.color.b) / 2), static_cast<Uint8>((p.color.a + q.color.a) / 2) };
            return m;
        };
        SDL_Vertex ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
        Subdivide(a, ab, ca, texW, texH, depth + 1, out);
        Subdivide(ab, b, bc, texW, texH, depth + 1, out);
        Subdivide(ca, bc, c, texW, texH, depth + 1, out);
        // The middle piece, bounded by the three midpoints; with the three corner pieces it covers
        // the whole triangle without overlap.
        Subdivide(ab, bc, ca, texW, texH, depth + 1, out);
    }
}

void UiRenderer::DrawTriangles(SDL_Texture* texture, const SDL_Vertex* vertices, int count)
{
    SDL_Renderer* r = _renderer.Sdl();
    if (!texture) {
        // Without a texture, the blend mode comes from the renderer's draw state, so it has to be
        // set here for transparent colours to blend.
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(r, nullptr, vertices, count, nullptr, 0);
        return;
    }
    // The tint travels in the vertex colours on this path, so the modulation that an earlier
    // DrawQuad left on the texture is reset.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    // A member buffer: clearing keeps its capacity, so later calls seldom allocate.
    _triangles.clear();
    // Takes whole triples only; one or two vertices left over at the end are ignored.
    for (int i = 0; i + 2 < count; i += 3)
        Subdivide(vertices[i], vertices[i + 1], vertices[i + 2], static_cast<float>(w), static_cast<float>(h), 0, _triangles);
    SDL_RenderGeometry(r, texture, _triangles.data(), static_cast<int>(_triangles.size()), nullptr, 0);
}

bool UiRenderer::CropToOutput(SDL_Texture* texture, bool flipH, bool flipV, SDL_FRect& dst, SDL_Rect& src) const
{
    int texW = 0, texH = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
    src = { 0, 0, texW, texH };
    const float outW = static_cast<float>(_renderer.OutputWidth()), outH = static_cast<float>(_renderer.OutputHeight());
    if (dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= outW && dst.y + dst.h <= outH)
        return true;
    // A scaled copy reaching past the target's edges (a camera picture filling the screen) would
    // make a software renderer scale the whole of it into a temporary picture first. Only the
    // part on the target is copied instead: the visible span maps to whole texels, rounded to the
    // nearest, which moves the picture by at most half a texel.
    auto crop = [](float from, float size, float limit, int texels, bool flipped, float& outFrom, float& outSize, int& texFrom,
                    int& texSize) {
        const float visibleFrom = std::max(from, 0.f), visibleTo = std::min(from + size, limit);
        if (visibleTo <= visibleFrom)
            return false;
        const float perPixel = static_cast<float>(texels) / size;
        float a = (visibleFrom - from) * perPixel, b = (visibleTo - from) * perPixel;
        if (flipped)
            std::tie(a, b) = std::pair { texels - b, texels - a };
        int first = std::clamp(static_cast<int>(std::lround(a)), 0, texels - 1);
        int last = std::clamp(static_cast<int>(std::lround(b)), first + 1, texels);
        outFrom = visibleFrom;
        outSize = visibleTo - visibleFrom;
        texFrom = first;
        texSize = last - first;
        return true;
    };
    return crop(dst.x, dst.w, outW, texW, flipH, dst.x, dst.w, src.x, src.w) && crop(dst.y, dst.h, outH, texH, flipV, dst.y, dst.h, src.y, src.h);
}

bool UiRenderer::CopyStretched(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, TextureHandle picture)
{
    // The software renderer truncates the target rectangle.
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    if (!_renderer.IsSoftware() || (w == src.w && h == src.h) || w <= 0 || h <= 0
        || SDL_GetTextureScaleMode(texture, &scaleMode) != 0 || scaleMode == SDL_ScaleModeNearest)
        return false;
    Uint32 format = 0;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    Uint8 red = 255, green = 255, blue = 255, alpha = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureColorMod(texture, &red, &green, &blue);
    SDL_GetTextureAlphaMod(texture, &alpha);
    SDL_GetTextureBlendMode(texture, &blend);
    // A plain copy into a target of the same pixel format is stretched straight into it.
    if (blend == SDL_BLENDMODE_NONE && (red & green & blue & alpha) == 255 && format == _renderer.OutputPixelFormat())
        return false;
    SDL_Renderer* r = _renderer.Sdl();
    // A picture drawn at the same size as last frame is stretched once and kept at that size;
    // anything else is stretched into the scratch target for every copy.
    SDL_Texture* stretched = picture.Valid() ? _renderer.StretchedPicture(picture, src, w, h) : nullptr;
    if (!stretched) {
        stretched = _renderer.ScratchTarget(format, w, h);
        if (!stretched)
            return false;
        _renderer.StretchInto(stretched, texture, src, w, h);
    }
    // The tinted, blended copy without scaling, as SDL does after its own stretch.
    SDL_SetTextureColorMod(stretched, red, green, blue);
    SDL_SetTextureAlphaMod(stretched, alpha);
    SDL_SetTextureBlendMode(stretched, blend);
    const SDL_Rect area { 0, 0, w, h };
    const SDL_FRect at { dst.x, dst.y, static_cast<float>(w), static_cast<float>(h) };
    SDL_RenderCopyF(r, stretched, &area, &at);
    return true;
}

void UiRenderer::DrawQuad(SDL_Texture* texture, const Quad& s, const Quad& uv, SDL_Color color, bool opaque, TextureHandle picture)
{
    SDL_Renderer* r = _renderer.Sdl();
    bool axisAligned = std::fabs(s[0].y - s[1].y) < kAxisEpsilon && std::fabs(s[3].y - s[2].y) < kAxisEpsilon
        && std::fabs(s[0].x - s[3].x) < kAxisEpsilon && std::fabs(s[1].x - s[2].x) < kAxisEpsilon;
    bool uvAligned = std::fabs(uv[0].y - uv[1].y) < 1e-6f && std::fabs(uv[0].x - uv[3].x) < 1e-6f;
    auto isEdge = [](float v) { return std::fabs(v) < 1e-6f || std::fabs(v - 1) < 1e-6f; };
    bool wholeTexture = uvAligned && isEdge(uv[0].x) && isEdge(uv[0].y) && isEdge(uv[2].x) && isEdge(uv[2].y)
        && std::fabs(uv[0].x - uv[2].x) > 0.5f && std::fabs(uv[0].y - uv[2].y) > 0.5f;

    if (axisAligned && (!texture || wholeTexture)) {
        float x0 = std::min(s[0].x, s[1].x), x1 = std::max(s[0].x, s[1].x);
        float y0 = std::min(s[0].y, s[3].y), y1 = std::max(s[0].y, s[3].y);
        SDL_FRect dst { x0, y0, x1 - x0, y1 - y0 };
        if (dst.w <= 0 || dst.h <= 0)
            return;
        if (!texture) {
            _renderer.FillRect(dst, color);
            return;
        }
        // Mirroring comes from the geometry (a negative scale) and from the UV rectangle.
        bool flipH = (s[1].x < s[0].x) != (uv[1].x < uv[0].x);
        bool flipV = (s[3].y < s[0].y) != (uv[3].y < uv[0].y);
        int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
        SDL_Rect src {};
        if (!CropToOutput(texture, flipH, flipV, dst, src))
            return;
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        // An opaque picture drawn as it is needs copying, not blending.
        bool copy = opaque && color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
        if (copy)
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        if (flip || !CopyStretched(texture, src, dst, picture))
            SDL_RenderCopyExF(r, texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        if (copy)
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        return;
    }

    SDL_Vertex v[6];
    static const int kOrder[6] = { 0, 1, 2, 0, 2, 3 };
    for (int i = 0; i < 6; ++i) {
        auto k = static_cast<size_t>(kOrder[i]);
        v[i].position = { s[k].x, s[k].y };
        v[i].color = color;
        v[i].tex_coord = { uv[k].x, uv[k].y };
    }
    DrawTriangles(texture, v, 6);
}

void UiRenderer::DrawImage(const UiDrawItem& item, const Image& image, const CanvasViewport& viewport)
{
    SDL_Texture* texture = nullptr;
    TextureHandle picture;
    Vec2 size {};
    bool opaque = false;
    if (image.Texture()) {
        texture = Resolve(image.Texture(), &size, &opaque);
        if (!texture) {
            ++_stats.skipped;
            return;
        }
    } else if (!image.Sprite().empty()) {
        // A sprite that cannot be loaded (logged once) leaves the plain colour, so the layout
        // stays visible.
        TextureHandle h = _renderer.Picture(image.Sprite());
        _renderer.MarkDrawn(h);
        texture = _renderer.Texture(h);
        picture = h;
        if (texture) {
            size = *_renderer.TextureSize(h);
            opaque = _renderer.IsOpaque(h);
        }
    }
    Rect rect = item.geometry.localRect;
    if (texture && image.PreserveAspect() && size.y > 0)
        rect = Image::FitAspect(rect, size.x / size.y);
    if (rect.w == 0 || rect.h == 0) {
        ++_stats.skipped;
        return;
    }
    SDL_Color color = ColorOf(image, item.alpha);

    if (image.Type() == ImageType::Filled && image.FillAmount() < 1) {
        std::vector<Vec2> tris = image.FillTriangles();
        if (tris.size() < 3) {
            ++_stats.skipped;
            return;
        }
        std::vector<SDL_Vertex> verts;
        verts.reserve(tris.size());
        for (Vec2 p : tris) {
            Vec2 canvas = item.geometry.toCanvas.Apply({ rect.x + p.x * rect.w, rect.y + p.y * rect.h });
            Vec2 screen = viewport.ToScreen(canvas);
            SDL_Vertex v {};
            v.position = { screen.x, screen.y };
            v.color = color;
            v.tex_coord = { p.x, 1 - p.y };
            verts.push_back(v);
        }
        DrawTriangles(texture, verts.data(), static_cast<int>(verts.size()));
        ++_stats.drawn;
        return;
    }
    const Image::SliceBorder& b = image.Border();
    if (image.Type() == ImageType::Sliced && texture && size.x > 0 && size.y > 0
        && (b.left > 0 || b.right > 0 || b.top > 0 || b.bottom > 0)) {
        DrawSliced(item, texture, size, rect, b, color, viewport);
        ++_stats.drawn;
        return;
    }
    DrawQuad(texture, ToScreen(CanvasCorners(item.geometry, rect), viewport), kWholeTexture, color, opaque, picture);
    ++_stats.drawn;
}

void UiRenderer::DrawSliced(const UiDrawItem& item, SDL_Texture* texture, Vec2 size, const Rect& rect,
    const Image::SliceBorder& b, SDL_Color color, const CanvasViewport& viewport)
{
    // Borders shrink together when the box is smaller than both of them.
    const float sx = std::min(1.f, rect.w / std::max(1.f, b.left + b.right));
    const float sy = std::min(1.f, rect.h / std::max(1.f, b.bottom + b.top));
    // Element space is y up: rows run from the top edge down, like the texture's v.
    const float xs[4] = { rect.x, rect.x + b.left * sx, rect.x + rect.w - b.right * sx, rect.x + rect.w };
    const float ys[4] = { rect.y + rect.h, rect.y + rect.h - b.top * sy, rect.y + b.bottom * sy, rect.y };
    const float us[4] = { 0, b.left / size.x, 1 - b.right / size.x, 1 };
    const float vs[4] = { 0, b.top / size.y, 1 - b.bottom / size.y, 1 };
    // An upright box has its slice edges put on whole pixels: edges at fractional places (any scale
    // but 1) leave a row or column between two neighbouring slices that neither fills.
    const Vec2 origin = viewport.ToScreen(item.geometry.toCanvas.Apply({ rect.x, rect.y }));
    const Vec2 across = viewport.ToScreen(item.geometry.toCanvas.Apply({ rect.x + rect.w, rect.y }));
    const Vec2 up = viewport.ToScreen(item.geometry.toCanvas.Apply({ rect.x, rect.y + rect.h }));
    const bool upright = std::fabs(across.y - origin.y) < kAxisEpsilon && std::fabs(up.x - origin.x) < kAxisEpsilon;
    SDL_Vertex v[54];
    int n = 0;
    static const int kOrder[6] = { 0, 1, 2, 0, 2, 3 };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Vec2 corners[4] = { { xs[col], ys[row] }, { xs[col + 1], ys[row] }, { xs[col + 1], ys[row + 1] },
                { xs[col], ys[row + 1] } };
            const Vec2 uvs[4] = { { us[col], vs[row] }, { us[col + 1], vs[row] }, { us[col + 1], vs[row + 1] },
                { us[col], vs[row + 1] } };
            for (int k : kOrder) {
                Vec2 screen = viewport.ToScreen(item.geometry.toCanvas.Apply(corners[k]));
                if (upright)
                    screen = { std::round(screen.x), std::round(screen.y) };
                v[n].position = { screen.x, screen.y };
                v[n].color = color;
                v[n].tex_coord = { uvs[k].x, uvs[k].y };
                ++n;
            }
        }
    }
    DrawTriangles(texture, v, n);
}

void UiRenderer::DrawRawImage(const UiDrawItem& item, const RawImage& raw, const CanvasViewport& viewport)
{
    SDL_Texture* texture = nullptr;
    Vec2 size {};
    bool opaque = false;
    if (raw.Texture()) {
        texture = Resolve(raw.Texture(), &size, &opaque);
    } else if (!raw.TextureName().empty()) {
        TextureHandle h = _renderer.Picture(raw.TextureName());
        _renderer.MarkDrawn(h);
        texture = _renderer.Texture(h);
        opaque = _renderer.IsOpaque(h);
    }
    if (!texture) {
        // A raw image without pixels (a camera not started yet) shows nothing, not a white box.
        ++_stats.skipped;
        return;
    }
    // UV rectangles have their origin at the bottom left; texture rows run top down.
    const Rect& uv = raw.UvRect();
    float top = 1 - (uv.y + uv.h), bottom = 1 - uv.y;
    Quad uvs { Vec2 { uv.x, top }, Vec2 { uv.x + uv.w, top }, Vec2 { uv.x + uv.w, bottom }, Vec2 { uv.x, bottom } };
    DrawQuad(texture, ToScreen(CanvasCorners(item.geometry, item.geometry.localRect), viewport), uvs, ColorOf(raw, item.alpha), opaque);
    ++_stats.drawn;
}

// Sets the text at its final size in output pixels, then converts the finished block back to
// element units to place it. This way the glyphs are rendered for the screen instead of being
// stretched.
void UiRenderer::DrawText(const UiDrawItem& item, const Text& text, const CanvasViewport& viewport)
{
    const std::string& s = text.GetText();
    const TextStyle& style = text.Style();
    const Rect& lr = item.geometry.localRect;
    float scale = viewport.scale;
    // The scale is a divisor further down, so zero has to be turned away here.
    if (s.empty() || scale <= 0) {
        ++_stats.skipped;
        return;
    }
    SDL_Color color = ColorOf(text, item.alpha);
    TextRequest request;
    request.text = s;
    // The alpha is fixed at 255 so that a fading text keeps hitting the same cache entry.
    request.color = { color.r, color.g, color.b, 255 };
    request.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(style.fontSize) * scale)));
    request.weight = style.fontStyle == FontStyle::Bold || style.fontStyle == FontStyle::BoldAndItalic ? TextWeight::Bold : TextWeight::Regular;
    request.italic = style.fontStyle == FontStyle::Italic || style.fontStyle == FontStyle::BoldAndItalic;
    float h = HorizontalAlignment(style.alignment), v = VerticalAlignment(style.alignment);
    request.lineAlign = h < 0.25f ? TextLineAlign::Left : (h > 0.75f ? TextLineAlign::Right : TextLineAlign::Center);
    request.lineSpacing = style.lineSpacing;
    // The small addition absorbs float error: a box that comes out as 99.9999 pixels still counts
    // as 100, and its text does not wrap a word early.
    int boxWidth = std::max(1, static_cast<int>(std::floor(std::fabs(lr.w) * scale + 0.01f)));
    int boxHeight = std::max(1, static_cast<int>(std::floor(std::fabs(lr.h) * scale + 0.01f)));
    if (style.horizontalOverflow == HorizontalWrap::Wrap)
        request.wrapWidth = boxWidth;
    if (style.verticalOverflow == VerticalWrap::Truncate)
        request.maxHeight = boxHeight;
    // Best fit starts from its own maximum size, not from fontSize, and limits the height even
    // when the style lets text overflow vertically.
    if (style.bestFit) {
        request.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(style.bestFitMaxSize) * scale)));
        request.bestFitMinSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(style.bestFitMinSize) * scale)));
        request.fitWidth = boxWidth;
        request.maxHeight = boxHeight;
    }
    const TextImage* image = _renderer.Text().Get(request);
    if (!image) {
        ++_stats.skipped;
        return;
    }
    // The block sits in the element's rectangle by the alignment (element space is y up).
    float bw = static_cast<float>(image->width) / scale, bh = static_cast<float>(image->height) / scale;
    // The free space is shared out by the alignment: box 100, block 60 and h = 0.5 shift it by 20.
    // A block wider than the box gives a negative shift and sticks out on both sides when centred.
    float x0 = lr.x + (lr.w - bw) * h;
    // With v = 0 the block's top meets the box's top; with v = 1 its bottom meets the box's
    // bottom.
    float top = lr.y + lr.h - (lr.h - bh) * v;
    // Whole output pixels keep glyphs sharp when nothing rotates or scales the text.
    Quad screen = ToScreen(CanvasCorners(item.geometry, { x0, top - bh, bw, bh }), viewport);
    const Affine2& m = item.geometry.toCanvas;
    if (std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f && std::fabs(std::fabs(m.a) - 1) < 1e-6f
        && std::fabs(std::fabs(m.d) - 1) < 1e-6f) {
        // The same shift is applied to all four corners, so the block moves without changing size:
        // a left edge at 10.3 moves everything by -0.3.
        float dx = std::round(screen[0].x) - screen[0].x, dy = std::round(screen[0].y) - screen[0].y;
        for (Vec2& p : screen)
            p = { p.x + dx, p.y + dy };
    }
    // The colour is in the glyphs already; only the alpha modulates.
    DrawQuad(image->texture, screen, kWholeTexture, SDL_Color { 255, 255, 255, color.a });
    ++_stats.drawn;
}

} // namespace wp
