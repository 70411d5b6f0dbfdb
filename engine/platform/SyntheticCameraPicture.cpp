/*
 * Paints a made-up camera feed into one RGBA buffer, choosing the picture from the time since
 * opening. The constructor corrects the options, paints the room once and copies the rows that
 * later pictures will cover. Version() and Failed() then move the feed on through Refresh(), which
 * puts those rows back and paints the ball and number for the current time. Pixels() and
 * PictureNumber() only read what was painted last, so ask for the version first. Pictures that
 * fall between two calls are skipped, not queued.
 */
#include "engine/platform/SyntheticCameraPicture.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <tuple>

namespace wp {

namespace {

// The ball has 16 places and then starts again at the left, so at 30 pictures a second one
// crossing takes about 0.53 s.
constexpr int MarkerSteps = 16;
constexpr int DigitCount = 6;

// 3×5 digits, one row per entry, bit 2 = left column.
constexpr std::array<std::array<uint8_t, 5>, 10> Digits { {
    { 7, 5, 5, 5, 7 }, { 2, 6, 2, 2, 7 }, { 7, 1, 7, 4, 7 }, { 7, 1, 7, 1, 7 }, { 5, 5, 7, 1, 1 },
    { 7, 4, 7, 1, 7 }, { 7, 4, 7, 5, 7 }, { 7, 1, 2, 2, 2 }, { 7, 5, 7, 5, 7 }, { 7, 5, 7, 1, 7 },
} };

using Rgb = std::array<uint8_t, 3>;

// Fills columns x0 to x1 - 1 and rows y0 to y1 - 1 with an opaque colour. Nothing is clipped here:
// callers must keep the rectangle inside the buffer.
void Fill(std::vector<uint8_t>& pixels, int width, int x0, int y0, int x1, int y1, Rgb rgb)
{
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = pixels.data() + (size_t(y) * width + x0) * 4;
        for (int x = x0; x < x1; ++x, row += 4) {
            row[0] = rgb[0];
            row[1] = rgb[1];
            row[2] = rgb[2];
            row[3] = 255;
        }
    }
}

Rgb Mix(Rgb a, Rgb b, double t)
{
    // The clamp keeps the result between the two colours. Fractions are cut off: halfway between
    // 60 and 101 gives 80.
    t = std::clamp(t, 0.0, 1.0);
    return { static_cast<uint8_t>(a[0] + (b[0] - a[0]) * t), static_cast<uint8_t>(a[1] + (b[1] - a[1]) * t),
        static_cast<uint8_t>(a[2] + (b[2] - a[2]) * t) };
}

Rgb Shade(Rgb c, double factor)
{
    // Clamping comes before the cast because converting an out-of-range double to uint8_t is
    // undefined; 200 × 1.5 becomes 255.
    auto one = [&](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * factor, 0.0, 255.0)); };
    return { one(c[0]), one(c[1]), one(c[2]) };
}

// A picture being painted: clipped rectangles and ellipses in pixel coordinates.
struct Painter {
    std::vector<uint8_t>& pixels;
    int w, h;

    void Rect(double x0, double y0, double x1, double y1, Rgb rgb) const
    {
        // Edges are cut to whole pixels, then clipped: 10.9 to 12.2 fills columns 10 and 11, while
        // 10.2 to 10.8 fills none. Thin lines are therefore given a size of at least 1.0 by their
        // callers.
        Fill(pixels, w, std::clamp(int(x0), 0, w), std::clamp(int(y0), 0, h), std::clamp(int(x1), 0, w),
            std::clamp(int(y1), 0, h), rgb);
    }
    // colour(x, y) for every pixel of the rectangle.
    template <typename F> void Each(double x0, double y0, double x1, double y1, F colour) const
    {
        for (int y = std::max(0, int(y0)); y < std::min(h, int(y1)); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(w, int(x1)); ++x) {
                Rgb c = colour(x, y);
                uint8_t* px = pixels.data() + (size_t(y) * w + x) * 4;
                px[0] = c[0];
                px[1] = c[1];
                px[2] = c[2];
                px[3] = 255;
            }
    }
    void Ellipse(double cx, double cy, double rx, double ry, Rgb rgb, double alpha = 1) const
    {
        for (int y = std::max(0, int(cy - ry)); y < std::min(h, int(cy + ry) + 1); ++y)
            for (int x = std::max(0, int(cx - rx)); x < std::min(w, int(cx + rx) + 1); ++x) {
                // Measured from the pixel's centre and scaled by the radii, so d is 1 on the rim
                // whatever the shape.
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                const double d = dx * dx + dy * dy;
                if (d > 1)
                    continue;
                uint8_t* px = pixels.data() + (size_t(y) * w + x) * 4;
                const Rgb under { px[0], px[1], px[2] };
                // Softens the rim by blending with what is already there. With a radius of 20 the
                // colour reaches full strength at d = 0.9, about one pixel inside the edge. The
                // alpha byte is left as it was.
                const Rgb c = Mix(under, rgb, alpha * std::min(1.0, (1 - d) * std::max(rx, ry) * 0.5));
                px[0] = c[0];
                px[1] = c[1];
                px[2] = c[2];
            }
    }
};

} // namespace

SyntheticCameraPicture::SyntheticCameraPicture(const Time& clock, Options options)
    : _clock(clock), _options(std::move(options))
{
    // Tiny or negative sizes are raised to 16. A rate of 0 would hold the feed at picture 0 for
    // good, so it becomes 1.
    _options.width = std::max(16, _options.width);
    _options.height = std::max(16, _options.height);
    _options.fps = std::max(1, _options.fps);
    _openedAt = clock.unscaledTime;
    DrawBackground();
    // Only the two bands a new picture overwrites are kept to restore them: the number plate at
    // the top and the ball's band on the floor.
    const size_t rowBytes = size_t(_options.width) * 4;
    // The copies must be taken after the room is painted and before the first Refresh(), or a ball
    // and a number would be restored along with the room.
    const Band ball = BallBand();
    _numberRows.assign(_pixels.begin(), _pixels.begin() + std::ptrdiff_t(rowBytes * NumberBottom()));
    _ballRows.assign(_pixels.begin() + std::ptrdiff_t(rowBytes * ball.top), _pixels.begin() + std::ptrdiff_t(rowBytes * ball.bottom));
    Refresh();
}

uint64_t SyntheticCameraPicture::Version() const
{
    Refresh();
    return _version;
}

void SyntheticCameraPicture::Refresh() const
{
    // Neither flag is ever cleared, so a stopped or failed feed keeps its last picture and
    // version.
    if (_stopped || _failed)
        return;
    // Without a callback the device counts as present. Setting _failed first also means the loss
    // is logged once, as later calls return above.
    if (_options.stillPresent && !_options.stillPresent()) {
        _failed = true;
        Log::Error("Camera \"{}\" stopped sending pictures: the device is gone", _options.deviceName);
        return;
    }
    // A small tolerance so that a frame landing exactly on a picture's time shows that picture.
    auto number = static_cast<int64_t>(std::floor((_clock.unscaledTime - _openedAt) * _options.fps + 1e-6));
    // A clock that reads earlier than the opening time shows picture 0; a negative number would
    // index outside Digits.
    number = std::max<int64_t>(0, number);
    // Compares for equality, not order, so a clock set back repaints the earlier picture.
    if (number == _shown)
        return;
    DrawPicture(number);
    _shown = number;
    // Counts repaints, not picture numbers: jumping from picture 3 to 9 adds one.
    ++_version;
}

void SyntheticCameraPicture::DrawBackground()
{
    const int w = _options.width, h = _options.height;
    // Starts fully opaque, which Ellipse relies on because it writes no alpha.
    _pixels.assign(size_t(w) * h * 4, 255);
    const Painter paint { _pixels, w, h };
    // The front camera looks at a bedroom wall, the back one at the living room.
    const bool front = _options.deviceName.find("Front") != std::string::npos;
    // The test is case-sensitive: any name without "Front" gets the living room.
    const Rgb wallTop = front ? Rgb { 196, 214, 226 } : Rgb { 238, 214, 178 };
    const Rgb wallBottom = front ? Rgb { 222, 232, 238 } : Rgb { 248, 232, 206 };
    const double wallEnd = h * 0.64, skirtingEnd = h * 0.675;

    // Wall with faint wallpaper stripes, then the skirting board.
    const int stripe = std::max(2, w / 48);
    paint.Each(0, 0, w, wallEnd, [&](int x, int y) {
        const Rgb c = Mix(wallTop, wallBottom, y / wallEnd);
        return (x / stripe) % 2 ? Shade(c, 0.975) : c;
    });
    paint.Rect(0, wallEnd, w, skirtingEnd, { 244, 240, 232 });
    paint.Rect(0, wallEnd, w, wallEnd + std::max(1.0, h * 0.004), { 200, 192, 180 });

    // Floor boards, wider towards the viewer, with staggered joints.
    const Rgb woodA { 176, 122, 78 }, woodB { 160, 108, 68 };
    double top = skirtingEnd;
    for (int row = 0; top < h; ++row) {
        // Each board is 1.2% of the height taller than the one before: 25.2, 33.8, then 42.5
        // pixels at height 720. The joints cycle through 23%, 60% and 97% of the width.
        const double height = h * (0.035 + 0.012 * row);
        const Rgb wood = row % 2 ? woodA : woodB;
        const double joint = w * (0.23 + 0.37 * (row % 3));
        paint.Each(0, top, w, top + height, [&](int x, int y) {
            const double grain = 0.96 + 0.04 * std::sin(x * 0.05 + y * 0.9 + row);
            return Shade(wood, grain * (0.9 + 0.1 * (y - top) / height));
        });
        paint.Rect(0, top, w, top + std::max(1.0, h * 0.003), Shade(wood, 0.7));
        paint.Rect(joint, top, joint + std::max(1.0, w * 0.002), top + height, Shade(wood, 0.7));
        top += height;
    }

    // A window with sky and a cloud in the middle of the wall, curtains either side.
    const double winL = w * 0.41, winR = w * 0.59, winT = h * 0.1, winB = h * 0.5;
    const double frame = std::max(2.0, w * 0.01);
    paint.Rect(winL - frame, winT - frame, winR + frame, winB + frame, { 250, 250, 248 });
    paint.Each(winL, winT, winR, winB, [&](int, int y) { return Mix({ 120, 186, 238 }, { 206, 232, 250 }, (y - winT) / (winB - winT)); });
    paint.Ellipse(winL + (winR - winL) * 0.35, winT + (winB - winT) * 0.35, w * 0.035, h * 0.04, { 255, 255, 255 });
    paint.Ellipse(winL + (winR - winL) * 0.5, winT + (winB - winT) * 0.3, w * 0.03, h * 0.05, { 255, 255, 255 });
    // The bars come after the clouds so that they cross in front of them.
    paint.Rect((winL + winR) / 2 - frame / 2, winT, (winL + winR) / 2 + frame / 2, winB, { 250, 250, 248 });
    paint.Rect(winL, (winT + winB) / 2 - frame / 2, winR, (winT + winB) / 2 + frame / 2, { 250, 250, 248 });
    const Rgb curtain = front ? Rgb { 120, 140, 200 } : Rgb { 206, 96, 88 };
    for (double left : { winL - w * 0.075, winR + frame * 0.5 })
        paint.Each(left, winT - h * 0.05, left + w * 0.07, winB + h * 0.08, [&](int x, int) {
            // Three half turns across the width make one and a half folds, with brightness from
            // 0.76 to 1.
            return Shade(curtain, 0.88 + 0.12 * std::sin((x - left) / (w * 0.07) * 3.1416 * 3));
        });
    paint.Rect(winL - w * 0.09, winT - h * 0.06, winR + w * 0.09, winT - h * 0.045, { 120, 84, 56 });

    // A framed picture of a hill and the sun, and a plant in a pot.
    const double picL = w * 0.7, picR = w * 0.84, picT = h * 0.16, picB = h * 0.38;
    paint.Rect(picL, picT, picR, picB, { 96, 64, 40 });
    const double mat = std::max(2.0, w * 0.006);
    paint.Rect(picL + mat, picT + mat, picR - mat, picB - mat, { 170, 214, 240 });
    paint.Ellipse((picL + picR) / 2, picB, (picR - picL) * 0.6, (picB - picT) * 0.45, { 104, 176, 84 });
    paint.Ellipse(picL + (picR - picL) * 0.72, picT + (picB - picT) * 0.3, w * 0.012, w * 0.012, { 252, 208, 64 });
    paint.Rect(picL, picB - mat, picR, picB, { 96, 64, 40 });

    const double potX = w * 0.33, potTop = h * 0.6, potBottom = h * 0.74, potHalf = w * 0.035;
    for (const auto& [dx, dy, r] : { std::tuple { -0.04, -0.12, 0.035 }, { 0.03, -0.15, 0.04 }, { 0.0, -0.2, 0.035 },
             { -0.02, -0.26, 0.03 }, { 0.025, -0.27, 0.028 }, { -0.05, -0.05, 0.03 }, { 0.05, -0.06, 0.03 } })
        paint.Ellipse(potX + dx * w, potTop + dy * h * 1.2, r * w, r * w * 1.5, { 70, 150, 72 });
    paint.Each(potX - potHalf, potTop, potX + potHalf, potBottom, [&](int x, int y) {
        // Narrows the pot towards its foot, by up to a quarter of its half width on each side.
        // Each() writes every pixel it visits, so those outside the slope are given their present
        // colour back.
        const double inset = potHalf * 0.25 * (y - potTop) / (potBottom - potTop);
        if (x < potX - potHalf + inset || x > potX + potHalf - inset)
            return Rgb { _pixels[(size_t(y) * w + x) * 4], _pixels[(size_t(y) * w + x) * 4 + 1], _pixels[(size_t(y) * w + x) * 4 + 2] };
        return Shade({ 196, 104, 64 }, 0.85 + 0.15 * (x - potX + potHalf) / (2 * potHalf));
    });
    paint.Rect(potX - potHalf * 1.1, potTop, potX + potHalf * 1.1, potTop + h * 0.015, { 176, 92, 56 });

    // Room light: a little darker towards the corners.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The brightest point is the middle of the width at 40% of the height; the bottom
            // corners drop to about 79%. This is part of the stored room, so the ball and number
            // painted later are not dimmed.
            const double dx = (x - w / 2.0) / w, dy = (y - h * 0.4) / h;
            const double light = 1.0 - 0.35 * (dx * dx + dy * dy);
            uint8_t* px = _pixels.data() + (size_t(y) * w + x) * 4;
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<uint8_t>(px[c] * light);
        }
}

int SyntheticCameraPicture::NumberBottom() const
{
    // Seven cells: a margin, five digit rows and a margin, which is 84 pixels at height 720. The
    // cell size must match the one in DrawPicture.
    return std::min(_options.height, std::max(1, _options.height / 60) * 7);
}

// A ball that rolls along the floor, one place per picture.
SyntheticCameraPicture::Band SyntheticCameraPicture::BallBand() const
{
    // At height 720 the radius is 51, the centre row 619 and the band covers rows 567 to 688. The
    // extra third of a radius below leaves room for the shadow; anything painted outside the band
    // would leave a trail.
    const int h = _options.height;
    const int radius = std::max(2, h / 14);
    const int centreY = h * 86 / 100;
    return { radius, centreY, std::max(0, centreY - radius - 1), std::min(h, centreY + radius + radius / 3 + 2) };
}

void SyntheticCameraPicture::DrawPicture(int64_t number) const
{
    const int w = _options.width, h = _options.height;
    const size_t rowBytes = size_t(w) * 4;
    // Restore the two areas the previous picture wrote.
    const int cell = std::max(1, h / 60);
    const int numberBottom = NumberBottom();
    // Both bands are restored across their full width before any painting, since the ball may have
    // been anywhere along its row.
    std::memcpy(_pixels.data(), _numberRows.data(), _numberRows.size());
    const Band ball = BallBand();
    std::memcpy(_pixels.data() + rowBytes * ball.top, _ballRows.data(), _ballRows.size());

    const Painter paint { _pixels, w, h };
    const int step = static_cast<int>(number % MarkerSteps);
    // Keeps the whole ball in view: at 1280 × 720 its centre goes from 51 to 1229 in steps of
    // about 78.5 pixels.
    const double x = ball.radius + double(w - 2 * ball.radius) * step / (MarkerSteps - 1);
    // The shadow goes first so that the ball covers its upper part.
    paint.Ellipse(x, ball.centreY + ball.radius * 0.95, ball.radius * 1.1, ball.radius * 0.3, { 60, 40, 24 }, 0.5);
    paint.Ellipse(x, ball.centreY, ball.radius, ball.radius, { 228, 60, 52 });
    paint.Ellipse(x, ball.centreY, ball.radius * 0.98, ball.radius * 0.22, { 250, 246, 240 });
    paint.Ellipse(x - ball.radius * 0.35, ball.centreY - ball.radius * 0.4, ball.radius * 0.25, ball.radius * 0.18, { 255, 220, 214 }, 0.8);

    // The picture number, small, on a dark plate in the top left corner.
    const int plateRight = std::min(w, cell * (1 + DigitCount * 4));
    paint.Rect(0, 0, plateRight, numberBottom, { 24, 24, 28 });
    int64_t value = number;
    // Works from the last digit to the first, adding leading zeros: 47 shows as 000047. Only the
    // lowest six digits fit, so 1234567 shows as 234567.
    for (int d = DigitCount - 1; d >= 0; --d) {
        const auto& glyph = Digits[size_t(value % 10)];
        value /= 10;
        // A digit takes three cells plus one of space. In its rows, 4 >> col tests the left column
        // first: a row of 6 lights the left and middle cells.
        const int left = cell * (1 + d * 4);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (glyph[size_t(row)] & (4 >> col)) {
                    // Cells that would cross the picture's edge are left out, because Fill does
                    // not clip.
                    const int x0 = left + col * cell, y0 = cell * (1 + row);
                    if (x0 + cell <= w && y0 + cell <= h)
                        Fill(_pixels, w, x0, y0, x0 + cell, y0 + cell, { 255, 255, 255 });
                }
    }
}

} // namespace wp
