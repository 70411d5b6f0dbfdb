// Frames of the video call as the user sees it: the real app in a window (SDL's dummy video
// driver and software renderer, no sound device), walked by the demo tour to the answered call
// (the caller's clip full screen, the camera inset, timer, controls and the ad over them, the
// call screen under it all), at 1080x1920 and 540x960. Each timed frame is one whole window frame
// (events, the runtime's step, drawing, present) and brings a new picture of the caller's clip
// and of the camera: frames are paced to the clip's 15 pictures a second of real time (the wait
// is not timed; the camera brings 30), so every frame draws, uploads and copies both pictures.
// The counters say how many frames did get new pictures. The call goes on for the whole run: the
// clip loops and its end does not hang up.
//
// Run it on two cores, as the budgets are set for: taskset -c 0,1 build/bench/bench_VideoCallBench
// Budgets: p99 at most 8 ms at 1080x1920 and 4 ms at 540x960.
#include "app/call/SingleCallPopup.h"
#include "app/call/VideoCallStep.h"
#include "app/video/VideoController.h"
#include "bench/BenchSupport.h"
#include "bench/WindowTour.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/CameraPicture.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 240;
// The clip's picture rate: each frame paced this far apart brings one new clip picture.
constexpr auto kClipPicture = std::chrono::microseconds(66'667);

// In the child: at the tour's picture of the answered call, the timed frames, one JSON line; then
// the child ends (the rest of the tour is not needed).
void TimeVideoCall(wp::CommandRegistry& registry, std::FILE* out)
{
    wp::CommandHandler shoot = *registry.Find("screenshot");
    registry.Add("screenshot", [=](const nlohmann::json& request, wp::AutomationContext& ctx) {
        if (wp::bench::TourScreenName(request) != "video-call")
            return shoot(request, ctx);
        using Clock = std::chrono::steady_clock;
        auto* popup = ctx.runtime.FindObjectOfType<SingleCallPopup>();
        VideoCallStep* step = popup ? popup->_videoCallStep.Get() : nullptr;
        wp::VideoPlayer* player = step && step->_videoController ? step->_videoController->Player() : nullptr;
        if (!player) {
            std::fprintf(out, "%s\n", nlohmann::json { { "error", "no video call on the screen" } }.dump().c_str());
            std::fflush(out);
            ::_exit(1);
        }
        step->_videoController->RemoveEndedAction();
        player->SetLooping(true);
        // Unpaced by the host: the pacing below is the clip's, and its wait is not timed.
        ctx.runtime.SetTargetFrameRate(1'000'000);
        ctx.host.RunFrames(2);
        std::vector<double> ms;
        int newClip = 0, newCamera = 0;
        auto version = [](const auto& picture) { return picture ? picture->Version() : 0; };
        const void* lastClip = player->Texture().get();
        uint64_t lastClipVersion = version(player->Texture());
        uint64_t lastCameraVersion = version(step->WebcamTexture());
        auto next = Clock::now();
        for (int frame = 1; frame <= kFrames && !ctx.runtime.HasQuit(); ++frame) {
            // A touch every two seconds keeps the controls on screen, as while the user handles them.
            if (frame % 30 == 0)
                step->ClickShowUI();
            next += kClipPicture;
            std::this_thread::sleep_until(next);
            const auto start = Clock::now();
            ctx.host.RunFrames(1);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            const auto& clip = player->Texture();
            newClip += clip.get() != lastClip || version(clip) != lastClipVersion;
            lastClip = clip.get();
            lastClipVersion = version(clip);
            newCamera += version(step->WebcamTexture()) != lastCameraVersion;
            lastCameraVersion = version(step->WebcamTexture());
        }
        const double frames = static_cast<double>(std::max<size_t>(1, ms.size()));
        nlohmann::json line { { "frames", ms.size() }, { "p50", wp::bench::Percentile(ms, 0.5) },
            { "p99", wp::bench::Percentile(ms, 0.99) }, { "max", wp::bench::Percentile(ms, 1.0) },
            { "new_clip_pictures_per_frame", newClip / frames }, { "new_camera_pictures_per_frame", newCamera / frames },
            { "camera_on", step->WebcamTexture() && step->WebcamTexture()->IsPlaying() },
            { "clip_playing", player->IsPlaying() } };
        std::fprintf(out, "%s\n", line.dump().c_str());
        std::fflush(out);
        // Nothing after the call is timed; the parent removes the work folder.
        ::_exit(0);
    });
}

void BM_VideoCallFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const fs::path work = fs::temp_directory_path() / fmt::format("wp_call_frames_{}_{}x{}", ::getpid(), width, height);
    wp::bench::WindowTourResult run;
    for (auto _ : state)
        run = wp::bench::RunWindowTour(width, height, work, nullptr, TimeVideoCall);
    if (run.rows.empty() || run.rows[0].contains("error")) {
        state.SkipWithError(("the video call was not timed; its log: " + run.log.string()).c_str());
        return;
    }
    const nlohmann::json& r = run.rows[0];
    for (const char* key : { "p50", "p99", "max" })
        state.counters[std::string(key) + "_ms"] = r[key].get<double>();
    for (const char* key : { "frames", "new_clip_pictures_per_frame", "new_camera_pictures_per_frame" })
        state.counters[key] = r[key].get<double>();
    state.counters["camera_on"] = r["camera_on"].get<bool>();
    state.counters["clip_playing"] = r["clip_playing"].get<bool>();
    state.counters["budget_p99_ms"] = width >= 1080 ? 8 : 4;
    std::error_code ec;
    fs::remove_all(work, ec);
}

} // namespace

BENCHMARK(BM_VideoCallFrame)->Args({ 1080, 1920 })->Args({ 540, 960 })->Unit(benchmark::kSecond)->Iterations(1);
