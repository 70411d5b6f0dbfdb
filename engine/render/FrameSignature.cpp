/*
 * Turns what a picture is drawn from into plain values fed to a FrameSignature, so that
 * FrameRenderer can compare two frames without drawing them. AddDrawList covers the interface and
 * goes through AddDrawItem for its items, while AddWorld covers the 3D scene and is also used
 * alone to decide whether the 3D layer is drawn again. A property that changes the picture has to
 * be added here, or DrawIfChanged sees equal signatures and the screen keeps the old picture.
 */
#include "engine/render/FrameSignature.h"

#include "engine/core/Object.h"
#include "engine/render/Camera3D.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"

#include <bit>
#include <cstring>

namespace wp {

// Goes by the bits, not the value: 0.0 and -0.0 count as different, which costs at most a needless
// redraw, and a NaN matches the same NaN.
void FrameSignature::Add(float v) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(v))); }

// The length goes first, so that neighbouring strings cannot run together and the zero padding of
// the last word is unambiguous. Ten bytes give three words: the length, eight bytes, then two
// bytes in a zeroed word. An empty string gives its length alone.
void FrameSignature::Add(std::string_view s)
{
    Add(static_cast<uint64_t>(s.size()));
    for (size_t i = 0; i < s.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, s.data() + i, std::min<size_t>(8, s.size() - i));
        Add(word);
    }
}

void FrameSignature::Add(Vec2 v)
{
    Add(v.x);
    Add(v.y);
}

void FrameSignature::Add(Vec3 v)
{
    Add(v.x);
    Add(v.y);
    Add(v.z);
}

void FrameSignature::Add(const Color& c)
{
    Add(c.r);
    Add(c.g);
    Add(c.b);
    Add(c.a);
}

void FrameSignature::Add(const Rect& r)
{
    Add(r.x);
    Add(r.y);
    Add(r.w);
    Add(r.h);
}

void FrameSignature::Add(const Affine2& m)
{
    for (float v : { m.a, m.b, m.c, m.d, m.tx, m.ty })
        Add(v);
}

void FrameSignature::Add(const Matrix4& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            Add(v);
}

namespace {
    // A run-time picture is its source and the version of its pixels.
    void AddTexture(FrameSignature& s, const TextureSource* texture)
    {
        // The pointer alone would miss pixels changed in place, which the version tells. A null
        // texture still adds its pointer, so gaining or losing one shows.
        s.Add(texture);
        if (texture) {
            s.Add(texture->Version());
            s.Add(static_cast<uint64_t>(texture->Width()) << 32 | static_cast<uint32_t>(texture->Height()));
        }
    }
}

void FrameSignature::AddDrawItem(const UiDrawItem& item)
{
    Add(item.graphic);
    Add(item.geometry.toCanvas);
    Add(item.geometry.localRect);
    Add(item.alpha);
    Add(item.groupAlpha);
    // The clip rectangle counts only while clipping is on; changes to an unused one cause no
    // redraw.
    Add(static_cast<uint64_t>(item.clipped));
    if (item.clipped)
        Add(item.clip);
    const Graphic* graphic = item.graphic;
    if (!graphic)
        return;
    Add(graphic->GetColor());
    Add(graphic->Tint());
    // The casts below rely on Kind() matching the graphic's real class.
    switch (graphic->Kind()) {
    case GraphicKind::Image: {
        const auto& image = static_cast<const Image&>(*graphic);
        Add(image.Sprite());
        AddTexture(*this, image.Texture().get());
        const Image::SliceBorder& b = image.Border();
        // Rect merely carries the four border widths here; it is no area.
        Add(Rect { b.left, b.bottom, b.right, b.top });
        // Small fields share one word, each at its own bit offset: preserveAspect alone sets bit
        // 8, which is 256.
        Add(static_cast<uint64_t>(image.Type()) | static_cast<uint64_t>(image.PreserveAspect()) << 8
            | static_cast<uint64_t>(image.GetFillMethod()) << 16 | static_cast<uint64_t>(image.FillClockwise()) << 24
            | static_cast<uint64_t>(static_cast<uint32_t>(image.FillOrigin())) << 32);
        Add(image.FillAmount());
        break;
    }
    case GraphicKind::RawImage: {
        const auto& raw = static_cast<const RawImage&>(*graphic);
        AddTexture(*this, raw.Texture().get());
        Add(raw.TextureName());
        Add(raw.UvRect());
        break;
    }
    case GraphicKind::Text: {
        const auto& text = static_cast<const Text&>(*graphic);
        const TextStyle& st = text.Style();
        Add(text.GetText());
        Add(st.font);
        // Going through uint32_t keeps a negative size from spreading its sign bits over the
        // fields above bit 32.
        Add(static_cast<uint64_t>(static_cast<uint32_t>(st.fontSize)) | static_cast<uint64_t>(st.fontStyle) << 32
            | static_cast<uint64_t>(st.alignment) << 40 | static_cast<uint64_t>(st.horizontalOverflow) << 48
            | static_cast<uint64_t>(st.verticalOverflow) << 52 | static_cast<uint64_t>(st.bestFit) << 56);
        Add(st.lineSpacing);
        Add(static_cast<uint64_t>(static_cast<uint32_t>(st.bestFitMinSize)) << 32 | static_cast<uint32_t>(st.bestFitMaxSize));
        break;
    }
    }
}

void FrameSignature::AddDrawList(const UiDrawList& list)
{
    Add(static_cast<uint64_t>(list.canvases.size()));
    for (const UiCanvasDraw& c : list.canvases) {
        Add(c.canvas);
        // An entry without a canvas counts as overlay, as it does in DrawPrepared.
        Add(static_cast<uint64_t>(c.canvas ? c.canvas->RenderMode() : CanvasRenderMode::Overlay));
        Add(static_cast<uint64_t>(c.items.size()));
        for (const UiDrawItem& item : c.items)
            AddDrawItem(item);
    }
}

void FrameSignature::AddWorld(const Camera3D* camera, const DirectionalLight* light, const std::vector<MeshRenderer*>& meshes)
{
    Add(camera);
    // Without a camera no 3D scene is drawn, so lights and meshes are left out and their changes
    // cause no redraw.
    if (!camera)
        return;
    Add(camera->backgroundColor);
    Add(Vec3 { camera->fieldOfView, camera->nearClip, camera->farClip });
    if (camera->GetObject())
        Add(WorldTransform::LocalToWorld(*camera->GetObject()));
    Add(light);
    if (light) {
        Add(light->color);
        Add(light->ambient);
        Add(light->intensity);
        if (light->GetObject())
            Add(WorldTransform::LocalToWorld(*light->GetObject()));
    }
    for (const MeshRenderer* mr : meshes) {
        // Meshes skipped here add nothing, so moving a disabled one leaves the signature alone,
        // while enabling it adds its values.
        if (!mr || !mr->IsActiveAndEnabled() || !mr->mesh)
            continue;
        Add(mr);
        Add(mr->mesh.get());
        // Meshes are built once and not edited in place; their size stands for their content.
        Add(static_cast<uint64_t>(mr->mesh->vertices.size()) << 32 | mr->mesh->triangles.size());
        Add(mr->color);
        Add(WorldTransform::LocalToWorld(*mr->GetObject()));
    }
}

} // namespace wp
