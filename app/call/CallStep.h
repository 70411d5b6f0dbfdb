#pragma once

// The three views of the call popup, one shown at a time.
enum class CallStep {
    PhoneRing = 1,
    VideoCall = 2,
    CallEnded = 3,
};
