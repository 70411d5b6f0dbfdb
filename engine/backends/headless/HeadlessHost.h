#pragma once
#include "engine/core/AppHost.h"

#include <memory>
#include <string>

namespace wp {

class DrawingServices;
class FrameRenderer;
class Renderer;
class Runtime;

struct HeadlessHostOptions {
    int fps { 60 };
    // Size of screenshots (the reference canvas fills it when the aspect matches).
    int width { 1080 };
    int height { 1920 };
    // Draw the screen into the surface every frame, as a window does (the recorder then takes
    // the camera view from that drawing); frames cost what they cost in a window.
    bool drawEveryFrame { false };
    // Before each frame, wait in real time for the dispatcher's jobs (HTTP requests and file
    // copies, thumbnails, sound decodes, a recorder's start and finish) to finish, so that their
    // results land in the same frame on every run however loaded the machine is: the demo tour's
    // fixed waits then meet the same app. Timers and long-lived work are not waited for. Jobs
    // still running after jobWaitSeconds are left to land when they are done (logged), and no
    // frame waits again until none is running.
    bool awaitJobs { false };
    double jobWaitSeconds { 30 };
};

// Drives the runtime without a window: every frame advances game and real time by exactly 1/fps,
// and the audio mixer (when the runtime has one) by the same real time, so playback positions
// and clip ends follow the virtual clock. Nothing is drawn during frames (unless asked to, like a
// window); a screenshot draws the current state into a software surface on demand, so frames stay
// cheap. Worker threads take real time, so by default a worker's result lands in whichever frame
// is running when it is done; awaitJobs pins that to the next frame.
//
// Provides the runtime's TextMeasurer, SpriteSizeProvider and CameraViewCapture services (layout
// then measures with the fonts and pictures the screenshots use); destroy the host before the
// runtime.
class HeadlessHost : public AppHost {
public:
    explicit HeadlessHost(Runtime& runtime, HeadlessHostOptions options = {});
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    void RunFrames(int n) override;
    // Frames paced to real time (each still 1/fps of virtual time, but background threads get
    // the wall time to finish) until nothing is pending or timeoutSeconds of real time passed.
    // No frame runs when nothing is pending to begin with.
    int Settle(double timeoutSeconds) override;
    std::string Screenshot(const std::string& file) override;
    int FramesPerSecond() const override { return _options.fps; }

    // Size of the screenshots from now on.
    bool SetOutputSize(int width, int height);
    Renderer& GetRenderer() { return *_renderer; }
    FrameRenderer& Frames();

private:
    void StepOnce();
    void AwaitJobs();

    Runtime& _runtime;
    HeadlessHostOptions _options;
    std::unique_ptr<Renderer> _renderer;
    std::unique_ptr<DrawingServices> _drawing;
    bool _jobsOverdue { false };
};

} // namespace wp
