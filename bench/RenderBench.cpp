// Drawing cost of a full frame in the software renderer (headless screenshots, and the window when
// no accelerated driver is there): a chat-list-like screen of 200 widgets (pictures, plain
// rectangles, texts, radial fills) over a full-screen picture, or over a camera picture whose
// pixels change every frame. Reports the mean, the median and the 99th percentile of a frame.
// The AR screen with its real character is ARBench's.
#include "engine/core/Runtime.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PixelTexture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

#include <SDL_image.h>
#include <algorithm>
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <unistd.h>

using namespace wp;
namespace fs = std::filesystem;

namespace {

// Writes a checkerboard PNG of 16-pixel squares in colours a and b, with alpha 0 outside a circle
// around the centre.
void WritePicture(const fs::path& file, int w, int h, SDL_Color a, SDL_Color b)
{
    // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which the p[0] to p[3]
    // writes below rely on.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // An odd sum of the square's column and row picks a: pixel (20, 5) gives 1 + 0, so a;
            // pixel (20, 20) gives 1 + 1, so b.
            SDL_Color c = ((x / 16) + (y / 16)) % 2 ? a : b;
            // A round icon: transparent corners exercise blending.
            float dx = static_cast<float>(x) - w / 2.f, dy = static_cast<float>(y) - h / 2.f;
            // The radius is half the width. A 128x128 picture keeps its inscribed circle, while a
            // 256x96 one loses only its corners, where the distance from the centre reaches 128.
            Uint8 alpha = dx * dx + dy * dy < (w / 2.f) * (w / 2.f) ? c.a : 0;
            // Rows are stepped by pitch, which is in bytes and may be larger than w * 4.
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = alpha;
        }
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

using bench::Place;

// A self-contained test screen: it writes its own pictures, builds the widgets over them and
// removes the folder at the end. The folder name depends only on the process id, so two scenes
// alive at once in one process would share it.
struct Scene {
    fs::path dir;
    Runtime rt;
    // Counted by hand while building: 10 for each of 20 rows, plus the backdrop if there is one,
    // so 201 or 200. A widget added to a row must be added to the count too.
    int widgets { 0 };

    // backdrop: a full-screen picture under the list (a plain screen); without it, the list lies
    // over whatever is below (the camera picture of the AR screen).
    explicit Scene(bool backdrop)
    {
        dir = fs::temp_directory_path() / fmt::format("wp_render_bench_{}", ::getpid());
        fs::create_directories(dir / "pictures");
        WritePicture(dir / "pictures" / "avatar.png", 128, 128, { 250, 180, 40, 255 }, { 240, 120, 30, 255 });
        WritePicture(dir / "pictures" / "button.png", 256, 96, { 60, 160, 250, 255 }, { 40, 140, 230, 255 });
        WritePicture(dir / "pictures" / "backdrop.png", 1080, 1920, { 30, 30, 60, 255 }, { 40, 40, 80, 255 });
        // Set before any sprite is named, since the names below carry neither folder nor
        // extension.
        rt.GetPaths().contentPath = dir;

        Object* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        if (backdrop) {
            Object* b = rt.CreateObject("Backdrop", canvas);
            b->GetTransform().StretchToParent();
            b->AddComponent<Image>()->SetSprite("backdrop");
            ++widgets;
        }
        // 20 rows of 10 widgets: the shape of the chat and call lists.
        for (int row = 0; row < 20; ++row) {
            // A row is 88 high on a 93 step, which leaves a gap of 5. The last one starts at 40 +
            // 19 * 93 = 1807 and ends at 1895, inside a 1920-high layout.
            float y = 40.f + static_cast<float>(row) * 93.f;
            Object* r = Place(rt, canvas, fmt::format("Row ({})", row), { 20, y, 1040, 88 });
            auto* bg = r->AddComponent<Image>();
            bg->SetColor({ 1, 1, 1, 0.85f });
            Place(rt, r, "Avatar", { 10, 4, 80, 80 })->AddComponent<Image>()->SetSprite("avatar");
            auto* title = Place(rt, r, "Name", { 110, 6, 600, 44 })->AddComponent<Text>();
            // The row number makes each title a different string, while the preview line below is
            // the same in all rows.
            title->SetText(fmt::format("Người gọi số {} — Woodknocker", row));
            title->SetFontSize(34);
            title->SetFontStyle(FontStyle::Bold);
            title->SetColor({ 0.1f, 0.1f, 0.1f, 1 });
            auto* line = Place(rt, r, "Preview", { 110, 48, 600, 36 })->AddComponent<Text>();
            line->SetText("Chào bạn! Hôm nay bạn có muốn nhảy cùng mình không?");
            line->SetFontSize(24);
            line->SetColor({ 0.3f, 0.3f, 0.3f, 1 });
            Place(rt, r, "Call", { 760, 14, 160, 60 })->AddComponent<Image>()->SetSprite("button");
            auto* label = Place(rt, r, "CallLabel", { 760, 14, 160, 60 })->AddComponent<Text>();
            label->SetText("Call");
            label->SetFontSize(30);
            label->SetAlignment(TextAnchor::MiddleCenter);
            // Ends at 86 + 2 = 88, flush with the bottom edge of the row.
            Place(rt, r, "Divider", { 0, 86, 1040, 2 })->AddComponent<Image>()->SetColor({ 0.8f, 0.8f, 0.8f, 1 });
            auto* badge = Place(rt, r, "Badge", { 940, 20, 48, 48 })->AddComponent<Image>();
            badge->SetSprite("avatar");
            badge->SetColor({ 1, 0.2f, 0.2f, 1 });
            auto* count = Place(rt, r, "Count", { 940, 20, 48, 48 })->AddComponent<Text>();
            // Runs through 1 to 9 and starts over, so the badge always holds one digit: row 8
            // shows 9, row 9 shows 1.
            count->SetText(std::to_string(row % 9 + 1));
            count->SetFontSize(28);
            count->SetAlignment(TextAnchor::MiddleCenter);
            auto* ring = Place(rt, r, "Progress", { 1000, 24, 36, 36 })->AddComponent<Image>();
            ring->SetType(ImageType::Filled);
            ring->SetFillMethod(FillMethod::Radial360);
            // Gives each ring its own arc, from 0.10 in row 0 to 0.86 in row 19.
            ring->SetFillAmount(0.1f + 0.04f * static_cast<float>(row));
            ring->SetColor({ 0.2f, 0.8f, 0.3f, 1 });
            widgets += 10;
        }
    }
    ~Scene() { fs::remove_all(dir); }
};

// Shared body of the two widget benchmarks. The camera picture takes the place of the backdrop, so
// both variants count 201 widgets and their times can be compared. The two range arguments are the
// surface's width and height.
void DrawFrames(benchmark::State& state, bool cameraPicture)
{
    int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    Scene scene(!cameraPicture);
    std::shared_ptr<PixelTexture> camera;
    if (cameraPicture) {
        // A 640x480 camera frame under the list, new pixels every frame.
        Object* canvas = scene.rt.CreateObject("CameraCanvas");
        canvas->AddComponent<Canvas>()->SetRenderMode(CanvasRenderMode::Camera);
        Object* picture = scene.rt.CreateObject("Picture", canvas);
        picture->GetTransform().StretchToParent();
        camera = std::make_shared<PixelTexture>(640, 480);
        picture->AddComponent<RawImage>()->SetTexture(camera);
    }
    auto renderer = Renderer::ForSurface(width, height);
    FrameRenderer frames(*renderer);
    // Done before the loop so that this one-time work stays out of the samples.
    frames.Draw(scene.rt); // loads pictures and sets the text once
    std::vector<double> ms;
    // Keeps the vector from reallocating during the first 4096 frames, as the library's own timer
    // is still running at push_back.
    ms.reserve(4096);
    uint8_t shade = 0;
    for (auto _ : state) {
        if (camera) {
            // A new opaque frame, as a camera delivers it (outside the timed part).
            state.PauseTiming();
            auto& px = camera->MutablePixels();
            // Wraps from 255 to 0, so the picture differs from the one before it on every frame.
            ++shade;
            for (size_t i = 0; i < px.size(); i += 4) {
                px[i] = shade;
                px[i + 1] = static_cast<uint8_t>(shade + 85);
                // The channels lie a third of the byte range apart and wrap by the cast: shade 100
                // gives 100, 185 and 270 - 256 = 14.
                px[i + 2] = static_cast<uint8_t>(shade + 170);
                px[i + 3] = 255;
            }
            state.ResumeTiming();
        }
        auto start = std::chrono::steady_clock::now();
        frames.Draw(scene.rt);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // Needs ms sorted. The index is p times the count, rounded down and held to the last element:
    // with 150 samples p50 reads index 75 and p99 index 148.
    auto pct = [&](double p) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))]; };
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["widgets"] = scene.widgets + (camera ? 1 : 0);
    // Taken from the last frame drawn, not summed over the run.
    state.counters["drawn"] = frames.LastStats().ui.drawn;
}

// The flag says whether the camera picture is used; false therefore builds the scene with its
// backdrop.
void BM_FrameOf200Widgets(benchmark::State& state) { DrawFrames(state, false); }
void BM_FrameOf200WidgetsOverCameraPicture(benchmark::State& state) { DrawFrames(state, true); }

} // namespace

BENCHMARK(BM_FrameOf200Widgets)->Args({ 540, 960 })->Args({ 1080, 1920 })->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FrameOf200WidgetsOverCameraPicture)->Args({ 540, 960 })->Args({ 1080, 1920 })->Unit(benchmark::kMillisecond)->MinTime(2);
