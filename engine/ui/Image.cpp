/*
 * Computes an image's fill geometry and its natural size. Fills are triangle lists in the unit
 * square with y up: straight fills are one quad, radial fills a fan of rays cut off at the
 * square's edge. The size comes from the texture if there is one, otherwise from the runtime's
 * SpriteSizeProvider, and feeds both SetNativeSize and the preferred layout sizes.
 */
#include "engine/ui/Image.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/SpriteSizeProvider.h"

#include <algorithm>
#include <cmath>

namespace wp {

namespace {
    constexpr float kPi = 3.14159265358979f;

    // Cosine of 90 degrees comes out as a tiny non-zero float. For a centre on the square's edge,
    // ExitPoint could then find an exit at distance 0 and collapse the ray onto the centre.
    float Snap(float v) { return std::fabs(v) < 1e-6f ? 0.f : v; }

    // Where a ray from c at the angle (degrees) leaves the unit square.
    Vec2 ExitPoint(Vec2 c, float degrees)
    {
        float r = degrees * kPi / 180.f;
        Vec2 d { Snap(std::cos(r)), Snap(std::sin(r)) };
        // The nearer of the vertical and horizontal edges the ray heads for is where it leaves; an
        // axis it does not move along is skipped to avoid dividing by zero.
        float t = 1e9f;
        if (d.x != 0)
            t = std::min(t, ((d.x > 0 ? 1 : 0) - c.x) / d.x);
        if (d.y != 0)
            t = std::min(t, ((d.y > 0 ? 1 : 0) - c.y) / d.y);
        return { std::clamp(c.x + d.x * t, 0.f, 1.f), std::clamp(c.y + d.y * t, 0.f, 1.f) };
    }

    void Quad(std::vector<Vec2>& out, float x0, float y0, float x1, float y1)
    {
        out.insert(out.end(), { Vec2 { x0, y0 }, Vec2 { x1, y0 }, Vec2 { x1, y1 }, Vec2 { x0, y0 }, Vec2 { x1, y1 }, Vec2 { x0, y1 } });
    }

    // Fan from c over [from, to] degrees (from < to), bent at the square's corners.
    void Fan(std::vector<Vec2>& out, Vec2 c, float from, float to)
    {
        std::vector<float> angles { from };
        const Vec2 corners[] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        std::vector<float> bends;
        for (auto& k : corners) {
            Vec2 d = k - c;
            // A Radial90 centre is itself a corner, which has no direction from there.
            if (d.Length() < 1e-6f)
                continue;
            float a = std::atan2(d.y, d.x) * 180.f / kPi;
            // atan2 answers within -180 to 180, while the sweeps passed in lie between -360 and
            // 360, so whole turns are tried to bring the corner into range. The small margin drops
            // corners that coincide with either end, which would add empty triangles.
            for (int turn = -2; turn <= 2; ++turn) {
                float v = a + 360.f * turn;
                if (v > from + 1e-4f && v < to - 1e-4f)
                    bends.push_back(v);
            }
        }
        std::sort(bends.begin(), bends.end());
        angles.insert(angles.end(), bends.begin(), bends.end());
        angles.push_back(to);
        // Between neighbouring angles the square's outline is straight, so one triangle per gap
        // covers it exactly.
        for (size_t i = 0; i + 1 < angles.size(); ++i)
            out.insert(out.end(), { c, ExitPoint(c, angles[i]), ExitPoint(c, angles[i + 1]) });
    }
}

std::vector<Vec2> Image::FillTriangles() const
{
    // Any other type covers the whole square, as a horizontal fill of amount 1.
    if (_type != ImageType::Filled)
        return FillTriangles(FillMethod::Horizontal, 0, 1, true);
    return FillTriangles(_fillMethod, _fillOrigin, _fillAmount, _fillClockwise);
}

std::vector<Vec2> Image::FillTriangles(FillMethod method, int origin, float amount, bool clockwise)
{
    std::vector<Vec2> out;
    amount = std::clamp(amount, 0.f, 1.f);
    if (amount <= 0)
        return out;
    switch (method) {
    case FillMethod::Horizontal:
        if (origin == static_cast<int>(OriginHorizontal::Right))
            Quad(out, 1 - amount, 0, 1, 1);
        else
            Quad(out, 0, 0, amount, 1);
        return out;
    case FillMethod::Vertical:
        if (origin == static_cast<int>(OriginVertical::Top))
            Quad(out, 0, 1 - amount, 1, 1);
        else
            Quad(out, 0, 0, 1, amount);
        return out;
    default: break;
    }
    // Radial fills: a centre, the sweep, and where a clockwise sweep starts for each origin.
    Vec2 centre;
    float sweep;
    float cwStart;
    // Wraps any integer into 0 to 3, negatives included: -1 becomes 3.
    int o = ((origin % 4) + 4) % 4;
    if (method == FillMethod::Radial90) {
        static const Vec2 centres[] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }; // BL, TL, TR, BR
        static const float starts[] = { 90, 0, 270, 180 };
        centre = centres[o];
        cwStart = starts[o];
        sweep = 90;
    } else if (method == FillMethod::Radial180) {
        static const Vec2 centres[] = { { 0.5f, 0 }, { 0, 0.5f }, { 0.5f, 1 }, { 1, 0.5f } }; // B, L, T, R
        static const float starts[] = { 180, 90, 360, 270 };
        centre = centres[o];
        cwStart = starts[o];
        sweep = 180;
    } else {
        static const float starts[] = { 270, 0, 90, 180 }; // B, R, T, L
        centre = { 0.5f, 0.5f };
        cwStart = starts[o];
        sweep = 360;
    }
    float span = sweep * amount;
    // Angles grow counter-clockwise, so a clockwise fill ends at cwStart and grows downwards from
    // it. For a full-circle fill from the bottom (270) at amount 0.25, clockwise covers 180 to
    // 270, the lower left; counter-clockwise covers -90 to 0, the lower right.
    if (clockwise)
        Fan(out, centre, cwStart - span, cwStart);
    else
        Fan(out, centre, cwStart - sweep, cwStart - sweep + span);
    return out;
}

// Returns the largest centred rectangle of the given aspect inside rect: 200x100 at aspect 1
// becomes 100x100, moved 50 to the right. A non-positive aspect or an empty rect comes back
// unchanged, which also avoids dividing by zero.
Rect Image::FitAspect(Rect rect, float aspect)
{
    if (aspect <= 0 || rect.w == 0 || rect.h == 0)
        return rect;
    if (rect.w / rect.h > aspect) {
        float w = rect.h * aspect;
        return { rect.x + (rect.w - w) / 2, rect.y, w, rect.h };
    }
    float h = rect.w / aspect;
    return { rect.x, rect.y + (rect.h - h) / 2, rect.w, h };
}

Vec2 Image::NativeSize() const
{
    if (_texture)
        return { static_cast<float>(_texture->Width()), static_cast<float>(_texture->Height()) };
    if (_sprite.empty() || !GetObject())
        return {};
    if (auto* provider = GetRuntime().GetServices().Find<SpriteSizeProvider>())
        return provider->SpriteSize(_sprite);
    return {};
}

void Image::SetNativeSize()
{
    Vec2 size = NativeSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    Transform& t = GetTransform();
    // With both anchors at one point, sizeDelta is the size itself rather than an addition to the
    // parent's span.
    t.anchorMax = t.anchorMin;
    t.sizeDelta = size;
}

float Image::PreferredWidth() const
{
    // Sliced and tiled images ask for no room of their own, so their source size does not drive
    // the layout.
    if (_type == ImageType::Sliced || _type == ImageType::Tiled)
        return 0;
    return NativeSize().x;
}

float Image::PreferredHeight() const
{
    if (_type == ImageType::Sliced || _type == ImageType::Tiled)
        return 0;
    return NativeSize().y;
}

} // namespace wp
