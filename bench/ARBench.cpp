// The AR mode: a whole AR frame in the software renderer (a 1280×720 camera picture with new
// pixels every frame, the dancing character from the content pack, the AR screen's interface),
// drawn as the window draws its frames (the 3D layer by GL a frame behind, while the main thread
// goes on) and as a screenshot or the headless recorder draws one (the layer of this very frame,
// waited for), and one fixed step of a character walking under the joystick, with its heap
// allocations.
#include "app/ar/ARRoot.h"
#include "app/ar/CharacterDanceController.h"
#include "app/ar/CharacterManager.h"
#include "app/ar/ScreenAR.h"
#include "app/ar/ScreenARView.h"
#include "app/record/RecordManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera3D.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/PixelTexture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sys/resource.h>
#include <thread>

namespace {
std::atomic<long> g_allocations { 0 };
}

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

double Percentile(std::vector<double>& v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double ProcessCpuMs()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The AR part of the home scene from the built content, with the AR screen over it.
struct ARScene {
    wp::Runtime rt;
    RecordManager* record { nullptr };
    ScreenAR* screen { nullptr };

    ARScene()
    {
        wp::Log::SetConsoleEnabled(false);
        rt.GetPaths().contentPath = std::filesystem::path(WP_BINARY_DIR) / "content";
        wp::UiSystem::Install(rt);
        ScreenARView::Register(rt);
        rt.BeginConstruction();
        wp::Object* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<wp::Canvas>();
        screen = ScreenARView::Build(canvas)->GetComponent<ScreenAR>();
        record = RecordManager::Build(rt);
        rt.EndConstruction();
        record->SetActiveModel(true);
        record->_characterManager->Show();
        record->_characterManager->Init(screen->Joystick());
        record->_characterManager->PlayAnimation(CharacterState::Dance);
    }
};

void BM_ARScreenFrame(benchmark::State& state)
{
    int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool window = state.range(2) != 0;
    ARScene scene;
    auto camera = std::make_shared<wp::PixelTexture>(1280, 720);
    scene.record->_previewImage->SetTexture(camera);
    auto renderer = wp::Renderer::ForSurface(width, height);
    wp::FrameRenderer frames(*renderer);
    scene.rt.Step(1.0 / 60);
    frames.Draw(scene.rt);
    std::vector<double> ms;
    uint8_t shade = 0;
    // The window paces its frames (60 a second): GL draws the layer in what is left of a frame.
    const auto begin = std::chrono::steady_clock::now();
    int64_t frame = 0;
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state) {
        // A new camera frame and the dance moving on (outside the timing: the camera and the
        // frame's update do that, not drawing).
        state.PauseTiming();
        auto& px = camera->MutablePixels();
        ++shade;
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = shade;
            px[i + 1] = static_cast<uint8_t>(shade + 85);
            px[i + 2] = static_cast<uint8_t>(shade + 170);
            px[i + 3] = 255;
        }
        scene.rt.Step(1.0 / 60);
        if (window)
            std::this_thread::sleep_until(begin + std::chrono::microseconds(++frame * 1'000'000 / 60));
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        if (window)
            frames.DrawIfChanged(scene.rt);
        else
            frames.Draw(scene.rt);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["p50_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["triangles"] = frames.LastStats().world.triangles;
    // Every thread's (llvmpipe draws on threads of its own), the new camera pixels included.
    state.counters["process_cpu_ms"] = (ProcessCpuMs() - cpuBefore) / static_cast<double>(std::max<size_t>(1, ms.size()));
}

// One fixed step of the character on show while the stick is held half right and up.
void BM_CharacterFixedStep(benchmark::State& state)
{
    ARScene scene;
    auto* character = scene.record->_characterManager->CurrentCharacter();
    wp::Object* stick = scene.screen->Joystick()->GetObject();
    (void)stick;
    auto& input = wp::UiSystem::Find(scene.rt)->Input();
    // The joystick sits at (50, 1380) with a 320 × 320 base: hold it up and to the right.
    input.TouchDown(0, { 210, 1540 });
    scene.rt.Step(1.0 / 60);
    input.TouchMove(0, { 290, 1470 });
    scene.rt.Step(1.0 / 60);
    character->HandleUserInput();
    character->ApplyMovement();
    long allocations = 0;
    long steps = 0;
    for (auto _ : state) {
        long before = g_allocations.load(std::memory_order_relaxed);
        character->HandleUserInput();
        character->ApplyMovement();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++steps;
        // Back and forth inside the bounds, so the clamp does not hold it still.
        if (steps % 100 == 0)
            character->GetObject()->GetTransform().localPosition = CharacterManager::kEntryPosition;
    }
    state.counters["allocations_per_step"] = steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0;
    state.counters["moving"] = character->Move().Length() > 0 ? 1 : 0;
}

} // namespace

// Arguments: the output's size, and 1 for the window's frames (paced at 60 a second), 0 for a
// screenshot's (one after the other).
BENCHMARK(BM_ARScreenFrame)
    ->Args({ 540, 960, 1 })
    ->Args({ 1080, 1920, 1 })
    ->Args({ 540, 960, 0 })
    ->Args({ 1080, 1920, 0 })
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK(BM_CharacterFixedStep)->Unit(benchmark::kMicrosecond);
