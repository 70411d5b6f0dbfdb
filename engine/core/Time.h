#pragma once
#include <cstdint>

namespace wp {

// Which clock a timer counts: game time (scaled, stops at time scale 0) or real time.
enum class Clock { Game, Real };

// The clocks of the current frame. `time` and `unscaledTime` are taken at the start of the frame
// and stay constant within it.
struct Time {
    double time { 0 };
    double unscaledTime { 0 };
    double deltaTime { 0 };
    double unscaledDeltaTime { 0 };
    double fixedTime { 0 };
    double fixedDeltaTime { 0.02 };
    double maximumDeltaTime { 1.0 / 3.0 };
    float timeScale { 1 };
    int64_t frameCount { 0 };
};

} // namespace wp
