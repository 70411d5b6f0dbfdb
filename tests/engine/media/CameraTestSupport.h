#pragma once
#include "engine/platform/CameraPicture.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace cameratest {

// Waits (real time, up to seconds) until the picture has shown count new pictures; the pictures
// come from the camera's own thread, so there is no clock to advance instead.
inline bool WaitForPictures(const wp::CameraPicture& picture, int count, double seconds = 5)
{
    uint64_t start = picture.Version();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (picture.Version() >= start + uint64_t(count))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The pixel at (x, y) as RGBA.
struct Rgba {
    int r, g, b, a;
};
inline Rgba PixelAt(const wp::CameraPicture& picture, int x, int y)
{
    const uint8_t* p = picture.Pixels() + (size_t(y) * picture.Width() + x) * 4;
    return { p[0], p[1], p[2], p[3] };
}

} // namespace cameratest
