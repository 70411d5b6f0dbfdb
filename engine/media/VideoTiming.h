#pragma once

namespace wp {

// How a video player paces its pictures.
enum class VideoTiming {
    // Headless: the clock is the runtime's virtual clock and the main thread waits for the decoder
    // whenever it needs a picture or a prepared clip, so what is shown at a given virtual time never
    // depends on how fast the machine is.
    Virtual,
    // Window: pictures follow the sound that the audio device has taken (or real time for clips
    // without sound); the main thread never waits, late pictures are skipped.
    RealTime,
};

// The window backend provides this as a runtime service; without it players use Virtual timing.
struct VideoTimingSetting {
    VideoTiming timing { VideoTiming::Virtual };
};

} // namespace wp
