#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElementSource.h"
#include "engine/ui/TextureSource.h"

#include <memory>
#include <string>
#include <vector>

namespace wp {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Fill origins, per method: Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1.
// Radial360: Bottom 0, Right 1, Top 2, Left 3 (where the sweep starts).
enum class OriginHorizontal { Left, Right };
enum class OriginVertical { Bottom, Top };
enum class Origin360 { Bottom, Right, Top, Left };

// A sprite (by name: a picture file of the content, resolved by the renderer) or a plain
// coloured rectangle when the sprite name is empty. A run-time texture can stand in for the
// sprite (SetTexture).
class Image : public Graphic, public LayoutElementSource {
public:
    GraphicKind Kind() const override { return GraphicKind::Image; }

    const std::string& Sprite() const { return _sprite; }
    void SetSprite(std::string name) { _sprite = std::move(name); }
    // A run-time picture drawn instead of the named sprite when set.
    const std::shared_ptr<TextureSource>& Texture() const { return _texture; }
    void SetTexture(std::shared_ptr<TextureSource> texture) { _texture = std::move(texture); }

    // Edges of a Sliced picture that keep their size (in texture pixels, which are canvas
    // units): the corners stay as drawn and the middle stretches, so one small rounded picture
    // frames a box of any size.
    struct SliceBorder {
        float left { 0 }, bottom { 0 }, right { 0 }, top { 0 };
    };
    const SliceBorder& Border() const { return _border; }
    void SetBorder(SliceBorder border) { _border = border; }

    ImageType Type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool on) { _preserveAspect = on; }

    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) { _fillAmount = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }
    int FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool on) { _fillClockwise = on; }

    // Size of the sprite (or texture) in canvas units, as the renderer's sprite-size provider
    // reports it; {0, 0} when unknown.
    Vec2 NativeSize() const;
    // Sets the element's size to the sprite's own size (no-op when unknown).
    void SetNativeSize();

    // The visible part of a Filled image, as triangles (three points each) in the 0..1 square of
    // the rectangle, v up (see UiGeometry::PointAt). The same points serve as texture
    // coordinates (u, 1 − v). Simple, Sliced and Tiled images give the whole square.
    std::vector<Vec2> FillTriangles() const;
    static std::vector<Vec2> FillTriangles(FillMethod method, int origin, float amount, bool clockwise);
    // The part of rect a picture of the given aspect (w / h) takes when its aspect is preserved:
    // the largest such rectangle, centred.
    static Rect FitAspect(Rect rect, float aspect);

    float PreferredWidth() const override;
    float PreferredHeight() const override;

private:
    std::string _sprite;
    std::shared_ptr<TextureSource> _texture;
    ImageType _type { ImageType::Simple };
    SliceBorder _border {};
    bool _preserveAspect { false };
    FillMethod _fillMethod { FillMethod::Radial360 };
    float _fillAmount { 1 };
    int _fillOrigin { 0 };
    bool _fillClockwise { true };
};

} // namespace wp
