#pragma once
#include <cstdint>
#include <vector>

namespace wp {

// One decoded picture: RGBA, 8 bits per channel, rows top down, no padding.
struct VideoFrame {
    int width { 0 };
    int height { 0 };
    // Presentation time in seconds from the start of the clip.
    double time { 0 };
    std::vector<uint8_t> rgba;
};

} // namespace wp
