// One frame of the video call as the user sees it at 1080×1920 in the software renderer: the
// caller's clip playing full screen (a real clip of the built content through the video player,
// timed to real time as in the window), the live camera inset opened at 1280×720 from the
// scripted phone, the timer and the four controls. Reports the drawing and, apart, the main-thread
// work of the frame besides drawing (the runtime's step: player, camera picture, timer, fades,
// layout), each as mean, median and 99th percentile. Frames are paced to 60 a second of real time,
// so that the clip and the camera bring their new pictures as often as on the screen.
#include "app/call/SingleCallPopup.h"
#include "app/call/SingleCallPopupView.h"
#include "app/call/VideoCallStep.h"
#include "app/shell/FrameWorkUtility.h"
#include "app/video/VideoController.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoPlayer.h"
#include "engine/media/VideoTiming.h"
#include "engine/platform/Knobs.h"
#include "engine/platform/ScriptedCameras.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace wp;
namespace fs = std::filesystem;

namespace {

double Percentile(std::vector<double> ms, double p)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
}

double Mean(const std::vector<double>& ms)
{
    double sum = 0;
    for (double m : ms)
        sum += m;
    return ms.empty() ? 0 : sum / static_cast<double>(ms.size());
}

void BM_VideoCallFrame(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const fs::path content = fs::path(WP_BINARY_DIR) / "content";
    const fs::path data = fs::temp_directory_path() / fmt::format("wp_call_bench_{}", ::getpid());
    fs::create_directories(data / "videos");
    fs::copy_file(content / "videos" / "call_woodknocker_1.mp4", data / "videos" / "call_woodknocker_1.mp4",
        fs::copy_options::overwrite_existing);
    {
        Runtime rt;
        rt.GetPaths().contentPath = content;
        rt.GetPaths().persistentDataPath = data;
        Knobs knobs;
        knobs.Set("camera.devices", nlohmann::json::array({ "Back Camera", "Front Camera" }));
        rt.GetServices().Provide<CameraService>(std::make_shared<ScriptedCameras>(rt.GetTime(), knobs, nullptr));
        rt.GetServices().Provide<VideoTimingSetting>(std::make_shared<VideoTimingSetting>(VideoTimingSetting { VideoTiming::RealTime }));
        UiSystem::Install(rt);

        rt.BeginConstruction();
        Object* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        Object* root = SingleCallPopupView::Build(canvas);
        rt.EndConstruction();
        auto* popup = root->GetComponent<SingleCallPopup>();
        popup->OnInit(nullptr);
        FrameWorkUtility::SetActive(popup->GetCanvasGroup(), true);

        CallVideoConfigItem caller;
        caller.Name = "Woodknocker";
        caller.Avatar = "avatar_woodknocker.png";
        caller.CallBG = "callbg_woodknocker.png";
        caller.CurrentClipName = "call_woodknocker_1.mp4";
        popup->SetData(caller);
        popup->SetShowRealCam(true);
        popup->ShowCallStep(CallStep::VideoCall);
        // The call goes on for the whole run: the clip loops and its end does not hang up.
        VideoCallStep* step = popup->_videoCallStep.Get();
        step->_videoController->RemoveEndedAction();
        step->_videoController->Player()->SetLooping(true);

        auto renderer = Renderer::ForSurface(width, height);
        FrameRenderer frames(*renderer);
        for (int i = 0; i < 30; ++i) { // pictures loaded, player and camera running
            rt.Step(1.0 / 60);
            frames.Draw(rt);
        }
        std::vector<double> draw, work;
        draw.reserve(8192);
        work.reserve(8192);
        int frame = 0;
        int newPictures = 0;
        const void* lastPicture = nullptr;
        uint64_t lastVersion = 0;
        auto next = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // A touch every two seconds keeps the controls on screen, as while the user handles them.
            if (++frame % 120 == 0)
                step->ClickShowUI();
            // Paced like the window, 60 frames a second of real time: the clip (real-time timing,
            // 30 pictures a second) and the camera bring a new picture every other frame, as on
            // the screen. Without the pacing the loop would run many frames per clip picture and
            // time mostly the redrawing of a picture already uploaded.
            state.PauseTiming();
            std::this_thread::sleep_until(next);
            next += std::chrono::microseconds(16667);
            state.ResumeTiming();
            auto start = std::chrono::steady_clock::now();
            rt.Step(1.0 / 60);
            auto stepped = std::chrono::steady_clock::now();
            frames.Draw(rt);
            auto drawn = std::chrono::steady_clock::now();
            work.push_back(std::chrono::duration<double, std::milli>(stepped - start).count());
            draw.push_back(std::chrono::duration<double, std::milli>(drawn - stepped).count());
            if (auto picture = step->_videoController->Player()->Texture()) {
                if (picture.get() != lastPicture || picture->Version() != lastVersion)
                    ++newPictures;
                lastPicture = picture.get();
                lastVersion = picture->Version();
            }
        }
        state.counters["new_clip_pictures_per_frame"] = frame ? static_cast<double>(newPictures) / frame : 0;
        state.counters["draw_mean_ms"] = Mean(draw);
        state.counters["draw_p50_ms"] = Percentile(draw, 0.50);
        state.counters["draw_p99_ms"] = Percentile(draw, 0.99);
        state.counters["work_mean_ms"] = Mean(work);
        state.counters["work_p50_ms"] = Percentile(work, 0.50);
        state.counters["work_p99_ms"] = Percentile(work, 0.99);
        state.counters["drawn"] = frames.LastStats().ui.drawn;
        state.counters["camera_on"] = step->WebcamTexture() && step->WebcamTexture()->IsPlaying() ? 1 : 0;
        state.counters["clip_playing"] = step->_videoController->Player()->IsPlaying() ? 1 : 0;
        rt.Quit();
    }
    fs::remove_all(data);
}

} // namespace

BENCHMARK(BM_VideoCallFrame)->Args({ 1080, 1920 })->Args({ 540, 960 })->Unit(benchmark::kMillisecond)->Iterations(360);
