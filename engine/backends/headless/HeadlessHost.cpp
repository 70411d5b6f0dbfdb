#include "engine/backends/headless/HeadlessHost.h"

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/render/DrawingServices.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace wp {

HeadlessHost::HeadlessHost(Runtime& runtime, HeadlessHostOptions options) : _runtime(runtime), _options(options)
{
    _options.fps = std::max(1, _options.fps);
    _options.width = std::max(1, _options.width);
    _options.height = std::max(1, _options.height);
    _renderer = Renderer::ForSurface(_options.width, _options.height);
    if (!_renderer) {
        // Without a surface there are no screenshots and no font metrics; frames still run.
        Log::Error("Headless drawing unavailable");
        return;
    }
    _drawing = std::make_unique<DrawingServices>(_runtime, *_renderer, _options.drawEveryFrame);
    if (UiSystem* ui = UiSystem::Find(_runtime))
        ui->SetScreenSize(_options.width, _options.height);
}

HeadlessHost::~HeadlessHost()
{
    // The services point into the renderer, which goes with this host.
    _drawing.reset();
}

void HeadlessHost::StepOnce()
{
    if (_drawing)
        _drawing->Frames().SyncPictureFolder(_runtime);
    // The UI may have been installed after this host was made.
    if (UiSystem* ui = UiSystem::Find(_runtime); ui && ui->ScreenSize() != Vec2 { static_cast<float>(_options.width), static_cast<float>(_options.height) })
        ui->SetScreenSize(_options.width, _options.height);
    if (_options.awaitJobs)
        AwaitJobs();
    double dt = 1.0 / _options.fps;
    RunGuarded("Frame", [&] { _runtime.Step(dt); });
    if (_options.drawEveryFrame && _drawing)
        RunGuarded("Draw", [&] { _drawing->Frames().Draw(_runtime); });
    if (AudioMixer* mixer = _runtime.GetServices().Find<AudioMixer>())
        RunGuarded("Audio mix", [&] { mixer->Advance(dt); });
}

void HeadlessHost::AwaitJobs()
{
    MainThreadDispatcher& dispatcher = _runtime.Dispatcher();
    // A job that outlasted the bound (a request with no time limit to a silent server) is not
    // waited for again in every frame: that would stall the run for good.
    if (_jobsOverdue) {
        _jobsOverdue = !dispatcher.WaitForJobs(std::chrono::milliseconds(0));
        return;
    }
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(_options.jobWaitSeconds));
    if (!dispatcher.WaitForJobs(bound)) {
        _jobsOverdue = true;
        Log::Warning("Frame {} runs with background jobs unfinished after {} s; they land when they are done",
            _runtime.GetTime().frameCount + 1, _options.jobWaitSeconds);
    }
}

void HeadlessHost::RunFrames(int n)
{
    // Quit is checked before each frame, so a quit during one frame stops the rest.
    for (int i = 0; i < n && !_runtime.HasQuit(); ++i)
        StepOnce();
}

int HeadlessHost::Settle(double timeoutSeconds)
{
    using Clock = std::chrono::steady_clock;
    // A steady clock, so that setting the system time cannot stretch or cut the wait.
    auto start = Clock::now();
    auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / _options.fps));
    // A negative timeout counts as 0, which lets no frame run.
    auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    auto next = start;
    while (_runtime.Dispatcher().PendingWork() > 0 && !_runtime.HasQuit() && Clock::now() < deadline) {
        StepOnce();
        // At 60 fps the frames are due about 16.7 ms apart. If one takes 40 ms, the schedule
        // restarts from that moment instead of running the missed ones back to back.
        next += frame;
        auto now = Clock::now();
        if (next < now)
            next = now; // a slow frame does not make the next ones rush
        // Capped at the deadline so the last sleep does not overrun the timeout.
        std::this_thread::sleep_until(std::min(next, deadline));
    }
    return _runtime.Dispatcher().PendingWork();
}

std::string HeadlessHost::Screenshot(const std::string& file)
{
    if (!_renderer)
        return "no drawing surface";
    // Frames draw nothing themselves, so the picture has to be drawn right before it is saved.
    _drawing->Frames().Draw(_runtime);
    return _renderer->SavePng(file);
}

bool HeadlessHost::SetOutputSize(int width, int height)
{
    // The options change only after the surface has been resized; on failure the old size stays in
    // force for both the surface and the UI.
    if (!_renderer || !_renderer->ResizeSurface(width, height))
        return false;
    _options.width = width;
    _options.height = height;
    if (UiSystem* ui = UiSystem::Find(_runtime))
        ui->SetScreenSize(width, height);
    return true;
}

// Needs the drawing services, which exist only if the constructor obtained a renderer.
FrameRenderer& HeadlessHost::Frames() { return _drawing->Frames(); }

} // namespace wp
