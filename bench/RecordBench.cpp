// Recording the AR view: what one captured frame costs the main thread, whether a 10 s clip in
// real time keeps every frame (run it as `taskset -c 0,1 bench/bench_RecordBench` for the 2-core
// figure), and our encoder against the ffmpeg command line with the same settings on the same 300
// captured frames (speed, size, and the PSNR of our clip against ffmpeg's). The capture runs both
// ways the hosts use: its own offscreen drawing at 720x1280 (headless) and the read-back from the
// screen's drawing, scaled by the encoder's worker (a window, 540x960 here).
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/backends/sdl/SdlHost.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/render/Camera3D.h"
#include "engine/render/CameraFrameSource.h"
#include "engine/render/CameraViewCapture.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PixelTexture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/Ffprobe.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace wp;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int W = 720, H = 1280;

// The AR screen: a moving camera picture, a turning character and the interface over both.
struct ARView {
    Runtime rt;
    std::shared_ptr<PixelTexture> camera;
    Object* body { nullptr };
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<FrameRenderer> frames;
    std::unique_ptr<CameraViewCapture> capture;
    int tick { 0 };

    ARView(int screenWidth, int screenHeight)
    {
        Object* background = rt.CreateObject("CameraCanvas");
        background->AddComponent<Canvas>()->SetRenderMode(CanvasRenderMode::Camera);
        Object* picture = rt.CreateObject("Picture", background);
        picture->GetTransform().StretchToParent();
        camera = std::make_shared<PixelTexture>(640, 480);
        picture->AddComponent<RawImage>()->SetTexture(camera);
        Object* ui = rt.CreateObject("Canvas");
        ui->AddComponent<Canvas>();
        for (int i = 0; i < 6; ++i) {
            Object* b = rt.CreateObject(fmt::format("Button ({})", i), ui);
            auto& t = b->GetTransform();
            t.anchorMin = t.anchorMax = { 0, 1 };
            t.pivot = { 0, 1 };
            t.anchoredPosition = { 60.f + 160.f * static_cast<float>(i), -1700 };
            t.sizeDelta = { 140, 140 };
            b->AddComponent<Image>()->SetColor({ 1, 1, 1, 0.8f });
        }
        rt.CreateObject("ARCamera")->AddComponent<Camera3D>();
        body = rt.CreateObject("Character");
        body->GetTransform().localPosition = { 0, -0.6f, 1.59f };
        auto part = [&](std::shared_ptr<Mesh> mesh, Vec3 at, Color c) {
            Object* o = rt.CreateObject("Part", body);
            o->GetTransform().localPosition = at;
            o->AddComponent<MeshRenderer>(std::move(mesh), c);
        };
        part(Mesh::Cylinder(0.25f, 0.6f, {}, 32), { 0, 0.6f, 0 }, { 0.6f, 0.35f, 0.15f, 1 });
        part(Mesh::Sphere(0.22f, {}, 32, 24), { 0, 1.1f, 0 }, { 0.95f, 0.8f, 0.6f, 1 });
        for (float x : { -0.33f, 0.33f })
            part(Mesh::Cylinder(0.06f, 0.5f, {}, 16), { x, 0.65f, 0 }, { 0.6f, 0.35f, 0.15f, 1 });
        renderer = Renderer::ForSurface(screenWidth, screenHeight);
        frames = std::make_unique<FrameRenderer>(*renderer);
        capture = std::make_unique<CameraViewCapture>(rt, *frames);
        frames->Draw(rt);
    }

    // The sound a recording takes: a song playing through the mixer, pulled by a thread of its
    // own in 512-frame blocks every 10.7 ms as the SDL audio device does.
    std::shared_ptr<AudioMixer> mixer { std::make_shared<AudioMixer>() };
    std::atomic<bool> deviceOn { false };
    std::thread device;

    void StartSound(Mp4Recorder& recorder)
    {
        if (!rt.GetServices().Find<AudioMixer>()) {
            rt.GetServices().Provide<AudioMixer>(mixer);
            std::vector<float> song(static_cast<size_t>(kAudioSampleRate) * 2 * 4);
            for (size_t i = 0; i < song.size(); ++i)
                song[i] = 0.3f * std::sin(static_cast<float>(i / 2) * 0.05f) * std::sin(static_cast<float>(i / 2) * 0.0003f);
            auto* source = rt.CreateObject("Song")->AddComponent<AudioSource>();
            source->SetClip(std::make_shared<AudioClip>("song", std::move(song)));
            source->SetLoop(true);
            source->Play();
        }
        if (recorder.SoundTap())
            mixer->AddTap(recorder.SoundTap());
        deviceOn = true;
        device = std::thread([this] {
            std::vector<float> block(512 * 2);
            const auto begin = SteadyClock::now();
            for (int64_t n = 1; deviceOn; ++n) {
                mixer->Mix(block.data(), 512);
                std::this_thread::sleep_until(begin + std::chrono::microseconds(n * 512 * 1'000'000 / kAudioSampleRate));
            }
        });
    }

    void StopSound(Mp4Recorder& recorder)
    {
        deviceOn = false;
        if (device.joinable())
            device.join();
        if (recorder.SoundTap())
            mixer->RemoveTap(recorder.SoundTap().get());
    }

    // One picture for the recorder as the app's frame source takes it: from the screen's drawing
    // (which the window does every frame anyway; only the hand-over counts) or drawn offscreen.
    // Returns the main thread's milliseconds for the picture.
    double Capture(bool fromScreen, Mp4Recorder* recorder, double seconds, std::vector<uint8_t>& spare)
    {
        const auto start = SteadyClock::now();
        if (!fromScreen) {
            std::vector<uint8_t>* buffer = recorder ? recorder->AcquireFrame() : &spare;
            if (buffer) {
                const bool ok = capture->Capture(W, H, *buffer, Renderer::PixelOrder::Bgra);
                if (recorder && ok)
                    recorder->SubmitFrame(buffer, seconds);
                else if (recorder)
                    recorder->ReleaseFrame(buffer);
            }
            return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        }
        const SDL_Rect area = frames->ScreenViewArea();
        std::vector<uint8_t>* buffer = recorder ? recorder->AcquireFrame(area.w, area.h) : &spare;
        if (buffer)
            frames->TakeCameraViewFromNextDraw(buffer, Renderer::PixelOrder::Bgra, [&](bool ok, int w, int h) {
                if (recorder && ok)
                    recorder->SubmitFrame(buffer, seconds, w, h);
                else if (recorder)
                    recorder->ReleaseFrame(buffer);
            });
        const double asked = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        frames->DrawIfChanged(rt); // as the window draws its frames (the 3D layer a frame behind)
        return asked + (buffer ? frames->LastStats().cameraViewMs : 0.0);
    }

    // What a new frame changes: the camera's picture and the character's turn.
    void Advance()
    {
        ++tick;
        auto& px = camera->MutablePixels();
        for (size_t i = 0; i < px.size(); i += 4) {
            const size_t p = i / 4;
            px[i] = static_cast<uint8_t>(p % 640 + tick * 4);
            px[i + 1] = static_cast<uint8_t>(p / 640 + tick * 2);
            px[i + 2] = static_cast<uint8_t>(tick * 3);
            px[i + 3] = 255;
        }
        body->GetTransform().localEulerAngles.y += 3;
    }
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void Wait(MainThreadDispatcher& dispatcher)
{
    while (dispatcher.PendingWork() > 0) {
        dispatcher.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    dispatcher.Drain();
}

// The main thread's share of one recorded frame: take a pooled frame, get the camera view into
// it (drawn offscreen, or read back from the screen's drawing), hand it to the encoder (the
// encoder runs meanwhile, as in the app).
void BM_CaptureMainThread(benchmark::State& state)
{
    const bool fromScreen = state.range(0) != 0;
    ARView view(540, 960);
    MainThreadDispatcher dispatcher;
    fs::path dir = fs::temp_directory_path() / fmt::format("wp_record_bench_{}", ::getpid());
    Mp4RecorderOptions options;
    options.pixelFormat = "bgra";
    Mp4Recorder recorder(dispatcher, options);
    if (state.range(1)) {
        recorder.Start(dir, "capture", nullptr);
        view.StartSound(recorder);
    }
    Wait(dispatcher);
    std::vector<uint8_t> spare;
    std::vector<double> ms;
    int frame = 0;
    const auto begin = SteadyClock::now();
    for (auto _ : state) {
        state.PauseTiming();
        view.Advance();
        if (!fromScreen)
            view.frames->Draw(view.rt); // the window's own frame, not the capture's cost
        state.ResumeTiming();
        ms.push_back(view.Capture(fromScreen, state.range(1) ? &recorder : nullptr, frame / 30.0, spare));
        ++frame;
        // Paced like the app (30 a second), so the encoder keeps up and pool waits stay out.
        state.PauseTiming();
        std::this_thread::sleep_until(begin + std::chrono::microseconds(frame * 1'000'000 / 30));
        state.ResumeTiming();
    }
    view.StopSound(recorder);
    recorder.Finish(nullptr);
    Wait(dispatcher);
    fs::remove_all(dir);
    state.counters["p50_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["dropped"] = recorder.FramesDropped();
}

// 10 s of the AR screen in real time: every tick draws the screen (as the window does), captures
// and submits; frames that find no free buffer are dropped. The figure to watch is "dropped".
void BM_RealTimeTenSeconds(benchmark::State& state)
{
    const bool fromScreen = state.range(0) != 0;
    ARView view(540, 960);
    std::vector<uint8_t> spare;
    fs::path dir = fs::temp_directory_path() / fmt::format("wp_record_bench_{}", ::getpid());
    for (auto _ : state) {
        MainThreadDispatcher dispatcher;
        Mp4Recorder recorder(dispatcher, Mp4RecorderOptions { .poolFrames = static_cast<int>(state.range(1)), .pixelFormat = "bgra" });
        recorder.Start(dir, "realtime", nullptr);
        Wait(dispatcher);
        view.StartSound(recorder);
        Mp4RecordingResult result;
        size_t poolBytes = 0;
        const auto begin = SteadyClock::now();
        std::vector<double> ms;
        for (int i = 0; i < 300; ++i) {
            std::this_thread::sleep_until(begin + std::chrono::microseconds(i * 1'000'000 / 30));
            view.Advance();
            auto start = SteadyClock::now();
            const double seconds = std::chrono::duration<double>(start - begin).count();
            if (fromScreen) {
                view.Capture(true, &recorder, seconds, spare); // draws the screen too
            } else {
                view.frames->Draw(view.rt);
                view.Capture(false, &recorder, seconds, spare);
            }
            ms.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
            poolBytes = std::max(poolBytes, recorder.PoolBytes());
        }
        view.StopSound(recorder);
        recorder.Finish([&](const Mp4RecordingResult& r) { result = r; });
        Wait(dispatcher);
        state.counters["dropped"] = result.framesDropped;
        state.counters["sound_dropped"] = result.soundBlocksDropped;
        state.counters["written"] = result.framesWritten;
        state.counters["frame_p99_ms"] = Percentile(ms, 0.99);
        state.counters["seconds"] = result.durationSeconds;
        state.counters["pool_MB"] = static_cast<double>(poolBytes) / (1024 * 1024);
    }
    fs::remove_all(dir);
}

// Runs a step in a frame's Update, where the app starts recordings and plays sounds.
class FrameScript : public Component {
public:
    std::function<void(int)> step;
    int frame { 0 };

protected:
    void Update() override
    {
        if (step)
            step(frame++);
    }
};

// In a window, on real time: the picture is read back from the screen's drawing and a device
// thread pulls the mix in 512-frame blocks at exactly 48 kHz (SDL's dummy audio driver sleeps
// whole milliseconds and runs 7 % fast, which no sound card does). A flash and a click in the
// same frame, six times; the figures are how far the click's first sample lies from the first
// bright picture in the clip (positive: the sound comes later). SDL's dummy video driver where
// there is no display.
void BM_WindowSoundSync(benchmark::State& state)
{
    if (!std::getenv("DISPLAY"))
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    Runtime rt;
    UiSystem::Install(rt);
    Object* camera = rt.CreateObject("CameraCanvas");
    camera->AddComponent<Canvas>()->SetRenderMode(CanvasRenderMode::Camera);
    Object* pictureObject = rt.CreateObject("Picture", camera);
    pictureObject->GetTransform().StretchToParent();
    auto* picture = pictureObject->AddComponent<Image>();
    auto mixer = std::make_shared<AudioMixer>();
    rt.GetServices().Provide<AudioMixer>(mixer);
    auto* click = rt.CreateObject("Click")->AddComponent<AudioSource>();
    click->SetClip(std::make_shared<AudioClip>("click", std::vector<float>(480, 0.9f), 1));
    auto* source = rt.CreateObject("Source")->AddComponent<CameraFrameSource>();
    auto* script = rt.CreateObject("Script")->AddComponent<FrameScript>();
    std::vector<double> offsets;
    fs::path dir = fs::temp_directory_path() / fmt::format("wp_record_sync_{}", ::getpid());
    std::atomic<bool> deviceOn { true };
    std::thread device([&] {
        std::vector<float> block(512 * 2);
        const auto begin = SteadyClock::now();
        for (int64_t n = 1; deviceOn; ++n) {
            mixer->Mix(block.data(), 512);
            std::this_thread::sleep_until(begin + std::chrono::microseconds(n * 512 * 1'000'000 / kAudioSampleRate));
        }
    });
    {
        SdlHost host(rt, { .width = 540, .height = 960, .audio = false, .pauseOnFocusLoss = false, .hidden = true });
        host.RunFrames(10);
        int round = 0;
        for (auto _ : state) {
            Mp4Recorder recorder(rt.Dispatcher(), { .pixelFormat = "bgra" });
            recorder.Start(dir, fmt::format("sync_{}", round++), nullptr);
            picture->SetColor({ 0, 0, 0, 1 });
            script->frame = 0;
            script->step = [&](int frame) {
                if (frame == 5)
                    source->Attach(&recorder);
                if (frame == 35 + round % 2) {
                    picture->SetColor({ 1, 1, 1, 1 });
                    click->Play();
                }
                if (frame == 70)
                    source->Detach();
            };
            host.RunFrames(75);
            script->step = nullptr;
            std::optional<Mp4RecordingResult> result;
            recorder.Finish([&](const Mp4RecordingResult& r) { result = r; });
            for (int i = 0; i < 3000 && !result; ++i)
                host.RunFrames(1);
            if (!result || !result->ok)
                continue;
            const auto probe = test::Probe(result->path);
            const auto brightness = test::FrameBrightness(result->path);
            const auto sound = test::DecodeSound(result->path);
            size_t shown = 0, heard = 0;
            while (shown < brightness.size() && brightness[shown] < 128)
                ++shown;
            while (heard < sound.size() && std::abs(sound[heard]) < 0.3f)
                ++heard;
            if (shown < probe.frameTimes.size() && heard < sound.size())
                offsets.push_back((static_cast<double>(heard) / kAudioSampleRate - probe.frameTimes[shown]) * 1000);
        }
    }
    deviceOn = false;
    device.join();
    fs::remove_all(dir);
    double worst = 0, sum = 0;
    for (double o : offsets) {
        worst = std::max(worst, std::abs(o));
        sum += o;
    }
    state.counters["measured"] = static_cast<double>(offsets.size());
    state.counters["mean_ms"] = offsets.empty() ? 0 : sum / static_cast<double>(offsets.size());
    state.counters["worst_abs_ms"] = worst;
}

std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// Our encoder and `ffmpeg` with the same preset, tune, bit rate, key-frame interval, fragmenting
// and threads, each on the same 300 captured frames read from one raw file.
void BM_EncoderAgainstFfmpeg(benchmark::State& state)
{
    const int frames = 300;
    fs::path dir = fs::temp_directory_path() / fmt::format("wp_record_bench_{}", ::getpid());
    fs::create_directories(dir);
    const fs::path raw = dir / "frames.rgba";
    {
        ARView view(540, 960);
        std::vector<uint8_t> rgba;
        std::ofstream out(raw, std::ios::binary);
        for (int i = 0; i < frames; ++i) {
            view.Advance();
            view.capture->Capture(W, H, rgba);
            out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
        }
    }
    const Mp4RecorderOptions options;
    auto runOurs = [&] {
        fs::remove(dir / "ours.mp4");
        MainThreadDispatcher dispatcher;
        std::ifstream in(raw, std::ios::binary);
        auto start = SteadyClock::now();
        Mp4RecorderOptions o = options;
        o.waitForFreeFrame = true;
        o.niceness = 0; // ffmpeg runs at the normal priority too
        Mp4Recorder recorder(dispatcher, o);
        recorder.Start(dir, "ours", nullptr);
        for (int i = 0; i < frames; ++i) {
            auto* buffer = recorder.AcquireFrame();
            in.read(reinterpret_cast<char*>(buffer->data()), static_cast<std::streamsize>(buffer->size()));
            recorder.SubmitFrame(buffer, i / 30.0);
        }
        recorder.Finish(nullptr);
        Wait(dispatcher);
        return std::chrono::duration<double>(SteadyClock::now() - start).count();
    };
    auto runFfmpeg = [&] {
        fs::remove(dir / "ffmpeg.mp4");
        auto start = SteadyClock::now();
        const std::string command = fmt::format(
            "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s {}x{} -framerate 30 -i '{}' -an -c:v libx264 "
            "-preset {} -tune {} -b:v {} -g 60 -keyint_min 60 -forced-idr 1 -x264-params scenecut=0 -threads {} "
            "-pix_fmt yuv420p -movflags frag_keyframe+empty_moov+default_base_moof -frag_duration 1000000 '{}'",
            W, H, raw.string(), options.preset, options.tune, options.bitRate, options.threads,
            (dir / "ffmpeg.mp4").string());
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("ffmpeg failed");
        return std::chrono::duration<double>(SteadyClock::now() - start).count();
    };
    // The two take turns going first, and the speeds are over all rounds: one round alone swings
    // by 10 % either way on a shared machine.
    double ours = 0, theirs = 0;
    int round = 0;
    for (auto _ : state) {
        if (round++ % 2 == 0) {
            ours += runOurs();
            theirs += runFfmpeg();
        } else {
            theirs += runFfmpeg();
            ours += runOurs();
        }
    }
    state.counters["ours_fps"] = frames * round / ours;
    state.counters["ffmpeg_fps"] = frames * round / theirs;
    state.counters["speed_ratio"] = theirs / ours;
    const double ourBytes = static_cast<double>(fs::file_size(dir / "ours.mp4"));
    const double theirBytes = static_cast<double>(fs::file_size(dir / "ffmpeg.mp4"));
    state.counters["ours_kB"] = ourBytes / 1024;
    state.counters["ffmpeg_kB"] = theirBytes / 1024;
    state.counters["size_ratio"] = ourBytes / theirBytes;
    std::string psnr = Run(fmt::format("ffmpeg -v info -i '{}' -i '{}' -lavfi psnr -f null - 2>&1",
        (dir / "ours.mp4").string(), (dir / "ffmpeg.mp4").string()));
    auto at = psnr.find("average:");
    state.counters["psnr_dB"] = at == std::string::npos ? 0.0 : std::atof(psnr.c_str() + at + 8);
    fs::remove_all(dir);
}

} // namespace

// Arguments: where the picture comes from (0 drawn offscreen at 720x1280, 1 read back from the
// screen's drawing), and whether a recorder encodes meanwhile (0 no, 1 yes).
BENCHMARK(BM_CaptureMainThread)->Args({ 0, 0 })->Args({ 1, 0 })->Args({ 0, 1 })->Args({ 1, 1 })->Unit(benchmark::kMillisecond)->Iterations(300);
// Arguments: where the picture comes from, as above, and the most frames the pool may make.
BENCHMARK(BM_RealTimeTenSeconds)->Args({ 0, 6 })->Args({ 1, 6 })->Args({ 1, 4 })->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowSoundSync)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_EncoderAgainstFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(6);
