// The camera picture's costs. Main thread: a new 1280×720 picture reaching the screen (the swap
// of the finished buffer, the texture upload and the draw) in the call inset and full screen,
// against the same frame with no new picture. Camera thread: the CPU time of reading and
// converting 1280×720 pictures to RGBA, against `ffmpeg -f lavfi -i testsrc2=s=1280x720:r=30
// -pix_fmt rgba -f null -` converting as many pictures from the same source (its CPU time is
// reported as ffmpeg_cpu_ms, ours as cpu_ms; their ratio as ratio).
#include "engine/core/Runtime.h"
#include "engine/media/CameraDeviceReader.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

using namespace wp;

extern char** environ;

namespace {

constexpr const char* kSource = "testsrc2=s=1280x720:r=30";

double CpuMs(const rusage& u)
{
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 + (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

double ProcessCpuMs()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return CpuMs(u);
}

// The reference: ffmpeg converting `pictures` pictures of the same source to RGBA.
double FfmpegCpuMs(const std::string& graph, int pictures)
{
    std::string frames = std::to_string(pictures);
    std::vector<std::string> args = { "ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", graph, "-frames:v",
        frames, "-pix_fmt", "rgba", "-f", "null", "-" };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    int status = 0;
    rusage u {};
    wait4(child, &status, 0, &u);
    return CpuMs(u);
}

void WaitForNewPicture(const LiveCameraPicture& picture, uint64_t seen)
{
    while (picture.PublishedCount() <= seen)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// range(0): 1 = the call inset (a quarter of a 540×960 window), 0 = full screen at 1080×1920.
// range(1): 1 = a new picture every frame, 0 = the same picture (the frame without the camera's cost).
void BM_CameraPictureToScreen(benchmark::State& state)
{
    bool inset = state.range(0) == 1;
    bool fresh = state.range(1) == 1;
    int width = inset ? 540 : 1080, height = inset ? 960 : 1920;
    Runtime rt;
    Object* canvas = rt.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* view = rt.CreateObject("Camera", canvas);
    Transform& t = view->GetTransform();
    if (inset) {
        t.anchorMin = t.anchorMax = { 1, 1 };
        t.pivot = { 1, 1 };
        t.sizeDelta = { 270, 480 };
    } else {
        t.StretchToParent();
    }
    auto opened = CameraDeviceReader::Open("Bench camera", { "lavfi", kSource, {} }, 30, {});
    if (!opened) {
        state.SkipWithError(opened.error().c_str());
        return;
    }
    auto picture = *opened;
    auto live = std::static_pointer_cast<LiveCameraPicture>(picture);
    view->AddComponent<RawImage>()->SetTexture(picture);
    auto renderer = Renderer::ForSurface(width, height);
    FrameRenderer frames(*renderer);
    WaitForNewPicture(*live, 0);
    frames.Draw(rt);
    std::vector<double> ms;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            WaitForNewPicture(*live, live->PublishedCount());
            state.ResumeTiming();
        }
        auto start = std::chrono::steady_clock::now();
        picture->Version();
        frames.Draw(rt);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    picture->Stop();
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))]; };
    state.counters["p50_ms"] = pct(0.5);
    state.counters["p99_ms"] = pct(0.99);
}

// The camera thread's work: read, decode where needed and convert `pictures` pictures to RGBA.
void BM_CameraConversionCpu(benchmark::State& state)
{
    const int pictures = static_cast<int>(state.range(0));
    const char* graphs[] = { kSource, "testsrc2=s=1280x720:r=30,format=yuyv422" };
    std::string graph = graphs[state.range(1)];
    double ours = 0, theirs = 0;
    int runs = 0;
    for (auto _ : state) {
        double before = ProcessCpuMs();
        auto opened = CameraDeviceReader::Open("Bench camera", { "lavfi", graph, {} }, 30, {});
        if (!opened) {
            state.SkipWithError(opened.error().c_str());
            return;
        }
        auto picture = *opened;
        auto live = std::static_pointer_cast<LiveCameraPicture>(picture);
        WaitForNewPicture(*live, uint64_t(pictures) - 1);
        picture->Stop();
        ours += ProcessCpuMs() - before;
        state.PauseTiming();
        theirs += FfmpegCpuMs(graph, pictures);
        state.ResumeTiming();
        ++runs;
    }
    state.counters["cpu_ms"] = ours / runs;
    state.counters["ffmpeg_cpu_ms"] = theirs / runs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

} // namespace

BENCHMARK(BM_CameraPictureToScreen)->ArgNames({ "inset", "fresh" })->Args({ 1, 1 })->Args({ 1, 0 })->Args({ 0, 1 })->Args({ 0, 0 })
    ->Unit(benchmark::kMillisecond)->Iterations(300);
// 300 pictures: 10 s of camera. Source 0: testsrc2 as lavfi gives it (the reference command as it
// stands); 1: YUYV, as webcams send it (made by the filter graph, in both ours and the reference).
BENCHMARK(BM_CameraConversionCpu)->ArgNames({ "pictures", "yuyv" })->Args({ 300, 0 })->Args({ 300, 1 })
    ->Unit(benchmark::kMillisecond)->Iterations(3);
