/*
 * Draws a moving test picture into memory, with no thread or timer of its own. Version and Failed
 * call Refresh, which works out from the clock which picture is due, redraws the buffer when the
 * number has changed and raises the version. Pixels only hands out the buffer as last drawn, so
 * ask for the version first. The background is drawn once and also serves to wipe the previous
 * marker and number. After a stop or a lost device the last picture stays.
 */
#include "engine/platform/SyntheticCameraPicture.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace wp {

namespace {

constexpr int MarkerSteps = 16;
constexpr int DigitCount = 6;

// 3×5 digits, one row per entry, bit 2 = left column.
constexpr std::array<std::array<uint8_t, 5>, 10> Digits { {
    { 7, 5, 5, 5, 7 }, { 2, 6, 2, 2, 7 }, { 7, 1, 7, 4, 7 }, { 7, 1, 7, 1, 7 }, { 5, 5, 7, 1, 1 },
    { 7, 4, 7, 1, 7 }, { 7, 4, 7, 5, 7 }, { 7, 1, 2, 2, 2 }, { 7, 5, 7, 5, 7 }, { 7, 5, 7, 1, 7 },
} };

constexpr std::array<std::array<uint8_t, 3>, 8> Bars { {
    { 235, 235, 235 }, { 235, 235, 16 }, { 16, 235, 235 }, { 16, 235, 16 },
    { 235, 16, 235 }, { 235, 16, 16 }, { 16, 16, 235 }, { 16, 16, 16 },
} };

// The end coordinates are exclusive and nothing is clipped, so callers must keep the rectangle
// inside the buffer.
void Fill(std::vector<uint8_t>& pixels, int width, int x0, int y0, int x1, int y1, std::array<uint8_t, 3> rgb)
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

} // namespace

SyntheticCameraPicture::SyntheticCameraPicture(const Time& clock, Options options)
    : _clock(clock), _options(std::move(options))
{
    _options.width = std::max(16, _options.width);
    _options.height = std::max(16, _options.height);
    _options.fps = std::max(1, _options.fps);
    _openedAt = clock.unscaledTime;
    DrawBackground();
    // This copy must come before Refresh, which draws into _pixels without resizing it.
    _pixels = _background;
    Refresh();
}

uint64_t SyntheticCameraPicture::Version() const
{
    Refresh();
    return _version;
}

void SyntheticCameraPicture::Refresh() const
{
    if (_stopped || _failed)
        return;
    if (_options.stillPresent && !_options.stillPresent()) {
        // Latched, so the error is logged once and a device that returns does not revive this
        // picture.
        _failed = true;
        Log::Error("Camera \"{}\" stopped sending pictures: the device is gone", _options.deviceName);
        return;
    }
    // A small tolerance so that a frame landing exactly on a picture's time shows that picture.
    auto number = static_cast<int64_t>(std::floor((_clock.unscaledTime - _openedAt) * _options.fps + 1e-6));
    // Numbers follow the clock: after a half-second stall at 30 fps the picture jumps by 15 while
    // the version rises by one. A clock behind the opening time gives picture 0.
    number = std::max<int64_t>(0, number);
    if (number == _shown)
        return;
    DrawPicture(number);
    _shown = number;
    ++_version;
}

void SyntheticCameraPicture::DrawBackground()
{
    int w = _options.width, h = _options.height;
    _background.assign(size_t(w) * h * 4, 255);
    int barsBottom = h * 3 / 4;
    for (int i = 0; i < int(Bars.size()); ++i)
        Fill(_background, w, w * i / int(Bars.size()), 0, w * (i + 1) / int(Bars.size()), barsBottom, Bars[size_t(i)]);
    for (int x = 0; x < w; ++x) {
        auto grey = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
        Fill(_background, w, x, barsBottom, x + 1, h, { grey, grey, grey });
    }
}

void SyntheticCameraPicture::DrawPicture(int64_t number) const
{
    int w = _options.width, h = _options.height;
    size_t rowBytes = size_t(w) * 4;
    // Restore the two areas the previous picture wrote.
    int cell = std::max(1, h / 40);
    int numberBottom = std::min(h, cell * 7);
    std::memcpy(_pixels.data(), _background.data(), rowBytes * numberBottom);
    int markerSize = std::max(1, h / 8);
    // Centres the marker in the bottom quarter: for 720 rows, 540 + (180 - 90) / 2 = 585.
    int markerTop = h * 3 / 4 + (h / 4 - markerSize) / 2;
    std::memcpy(_pixels.data() + rowBytes * markerTop, _background.data() + rowBytes * markerTop, rowBytes * markerSize);

    auto& pixels = _pixels;
    int step = static_cast<int>(number % MarkerSteps);
    // Dividing by 15 rather than 16 lets the last step touch the right edge: at 1280×720, step 15
    // gives 1190, plus a 90-pixel marker.
    int markerLeft = (w - markerSize) * step / (MarkerSteps - 1);
    Fill(pixels, w, markerLeft, markerTop, std::min(w, markerLeft + markerSize), markerTop + markerSize, { 255, 64, 0 });

    // The number on a black plate, top left.
    int plateRight = std::min(w, cell * (1 + DigitCount * 4));
    Fill(pixels, w, 0, 0, plateRight, numberBottom, { 0, 0, 0 });
    int64_t value = number;
    // Lowest digit first, from the right, so leading zeros show and numbers past 999999 keep just
    // their last six digits.
    for (int d = DigitCount - 1; d >= 0; --d) {
        const auto& glyph = Digits[size_t(value % 10)];
        value /= 10;
        int left = cell * (1 + d * 4);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (glyph[size_t(row)] & (4 >> col)) {
                    int x0 = left + col * cell, y0 = cell * (1 + row);
                    if (x0 + cell <= w && y0 + cell <= h)
                        Fill(pixels, w, x0, y0, x0 + cell, y0 + cell, { 255, 255, 255 });
                }
    }
}

} // namespace wp
