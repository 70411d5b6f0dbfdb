#pragma once
#include <string>

namespace wp {

// Short vibrations of the phone. Every haptic of the app goes through this one service, so what
// the user feels is also what the automation event log shows.
class Haptics {
public:
    static constexpr int DefaultMilliseconds = 100;

    virtual ~Haptics() = default;
    // kind: the haptic kind's id ("LightImpact"), reported as it is; the vibration lasts
    // milliseconds at the device's default strength.
    virtual void Play(const std::string& kind, int milliseconds = DefaultMilliseconds) = 0;
};

} // namespace wp
