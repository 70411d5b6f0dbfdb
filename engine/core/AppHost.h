#pragma once
#include <string>

namespace wp {

// What drives the frames: the headless backend (virtual clock) or the window (real time).
// The automation protocol and the demo tour talk to the app through this.
class AppHost {
public:
    virtual ~AppHost() = default;
    // Runs n frames (headless: each advances the clocks by 1/fps; window: paced to real time).
    virtual void RunFrames(int n) = 0;
    // Runs frames paced to real time until no background work is pending or timeout real seconds
    // pass; returns the pending count left.
    virtual int Settle(double timeoutSeconds) = 0;
    // Writes a PNG of what the user sees; returns an error message or empty.
    virtual std::string Screenshot(const std::string& file) = 0;
    virtual int FramesPerSecond() const = 0;
};

} // namespace wp
