// The first frame of a screen shown again, after another screen: the cost of what the renderer
// let go while it was hidden. A home-like screen (the shipped full-screen background, five
// pictures, painted boxes and bars, texts) alternates with a call-list-like one (its own
// background, thirteen avatars, texts). Within the texture budget nothing is loaded again; with
// a budget of 0 every picture is decoded, every box painted and every text set again. The frame
// time reported is that of the screen's first frame back; steady frames are the other figure.
#include "app/shell/RoundedBox.h"
#include "engine/core/Runtime.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fmt/format.h>

using namespace wp;

namespace {

using bench::Place;

// Expects the box and the font size in the canvas's 1080x1920 layout units; the text is centred
// both ways, so a caller places it through the box alone.
void AddText(Runtime& rt, Object* parent, const std::string& text, Rect r, int size)
{
    auto* t = Place(rt, parent, "Text", r)->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetAlignment(TextAnchor::MiddleCenter);
}

// Both screens live in one runtime under one canvas for the whole run and are never rebuilt.
// Switching changes only group alphas, so a slow first frame comes from what the renderer must
// prepare again, not from creating objects.
struct Screens {
    Runtime rt;
    CanvasGroup* home { nullptr };
    CanvasGroup* list { nullptr };

    Screens()
    {
        rt.GetPaths().contentPath = std::string(WP_BINARY_DIR) + "/content";
        Object* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();

        Object* a = rt.CreateObject("Home", canvas);
        a->GetTransform().StretchToParent();
        home = a->AddComponent<CanvasGroup>();
        Object* bg = rt.CreateObject("Background", a);
        bg->GetTransform().StretchToParent();
        bg->AddComponent<Image>()->SetSprite("bg_home");
        const char* buttons[] = { "home_btn_call", "home_btn_chat", "home_btn_feed", "home_btn_soundboard", "home_btn_ar" };
        for (int i = 0; i < 5; ++i) {
            // Two columns, filled row by row; i / 2 is an integer division, so it gives the row.
            // Card 3 lands at x 90 + 470 = 560, y 500 + 420 = 920, and card 4 starts the third row
            // at x 90, y 1340.
            const Rect r { 90.f + (i % 2) * 470.f, 500.f + (i / 2) * 420.f, 430, 380 };
            Place(rt, a, "Card", r)->AddComponent<Image>()->SetTexture(RoundedBox::Texture(430, 380, 48, 0xffffff, 0xf3eefc, 0xd9cff0, 4, 10));
            Place(rt, a, "Button", { r.x + 65, r.y + 20, 300, 260 })->AddComponent<Image>()->SetSprite(buttons[i]);
            AddText(rt, a, fmt::format("Mode {}", i + 1), { r.x, r.y + 290, 430, 70 }, 44);
        }
        Place(rt, a, "Bar", { 0, 0, 1080, 180 })->AddComponent<Image>()->SetTexture(RoundedBox::Texture(1080, 180, 0, 0x8c63d6, 0x7048bd));
        AddText(rt, a, "Wobblepop", { 200, 40, 680, 100 }, 72);
        Place(rt, a, "Panel", { 90, 1760 - 300, 900, 240 })->AddComponent<Image>()->SetTexture(RoundedBox::Texture(900, 240, 56, 0xffffff, 0xf3eefc, 0xd9cff0, 6, 12));
        // Keeps 30 units inside the panel on every side: the panel spans y 1460 to 1700, this box
        // 1490 to 1670.
        AddText(rt, a, "Woodknocker, Rootstomp và Finstep đang chờ bạn!", { 120, 1490, 840, 180 }, 40);

        Object* b = rt.CreateObject("List", canvas);
        b->GetTransform().StretchToParent();
        list = b->AddComponent<CanvasGroup>();
        Object* bg2 = rt.CreateObject("Background", b);
        bg2->GetTransform().StretchToParent();
        bg2->AddComponent<Image>()->SetSprite("callbg_finstep");
        const char* avatars[] = { "avatar_woodknocker", "avatar_rootstomp", "avatar_finstep", "avatar_cheddarzoom", "avatar_drizzlewump",
            "avatar_gnawbert", "avatar_mossmop", "avatar_nibblewhisk", "avatar_pricklepuff", "avatar_spindlehog", "avatar_thistlehoot",
            "avatar_toastly", "avatar_wobblegloop" };
        for (int i = 0; i < 13; ++i) {
            // The thirteenth row starts at 40 + 12 * 140 = 1720 and its avatar ends at 1840, still
            // on a 1920-high screen.
            const float y = 40.f + static_cast<float>(i) * 140.f;
            Place(rt, b, "Avatar", { 40, y, 120, 120 })->AddComponent<Image>()->SetSprite(avatars[i]);
            AddText(rt, b, fmt::format("Caller {}", i + 1), { 200, y + 20, 600, 80 }, 40);
        }
    }

    // Takes one of the two groups; any other pointer, null included, hides both. The constructor
    // sets neither alpha, so this must run before the first draw.
    void Show(CanvasGroup* shown)
    {
        home->SetAlpha(shown == home ? 1.f : 0.f);
        list->SetAlpha(shown == list ? 1.f : 0.f);
    }
};

double TimedDraw(FrameRenderer& frames, Runtime& rt)
{
    const auto start = std::chrono::steady_clock::now();
    frames.Draw(rt);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Argument 0: the budgets as shipped; 1: budgets of 0, so a hidden screen keeps nothing.
void BM_FirstFrameOfAScreenShownAgain(benchmark::State& state)
{
    const bool evicted = state.range(0) == 1;
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    Screens screens;
    auto renderer = Renderer::ForSurface(width, height);
    // Pictures and texts have separate budgets, so both must be 0. They are set before the first
    // draw, so no frame runs under the default ones.
    if (evicted) {
        renderer->SetTextureBudget(0);
        renderer->Text().SetBudget(0);
    }
    FrameRenderer frames(*renderer);
    // Draws home once untimed, so that even the first sample is a return to a screen already seen.
    screens.Show(screens.home);
    frames.Draw(screens.rt);
    std::vector<double> first, steady;
    for (auto _ : state) {
        state.PauseTiming();
        // The list has to be drawn, not just shown: that frame is the one in which home is hidden.
        screens.Show(screens.list);
        frames.Draw(screens.rt);
        screens.Show(screens.home);
        state.ResumeTiming();
        first.push_back(TimedDraw(frames, screens.rt));
        state.PauseTiming();
        // Nothing changed since the previous draw, so this is the baseline for the first frame. It
        // runs while timing is paused, which keeps it out of the benchmark's own time.
        steady.push_back(TimedDraw(frames, screens.rt));
        state.ResumeTiming();
    }
    // Sorts a copy, leaving the samples in their order. With 20 samples it picks index 10, the
    // upper of the two middle values.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    auto worst = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    state.counters["first_frame_p50_ms"] = median(first);
    state.counters["first_frame_max_ms"] = worst(first);
    state.counters["steady_frame_p50_ms"] = median(steady);
    // Read after the last home frame, in units of 1048576 bytes.
    state.counters["kept_MB"] = static_cast<double>(renderer->ReloadableBytes() + renderer->Text().Bytes()) / (1 << 20);
}

} // namespace

BENCHMARK(BM_FirstFrameOfAScreenShownAgain)
    ->Args({ 0, 540, 960 })
    ->Args({ 1, 540, 960 })
    ->Args({ 0, 1080, 1920 })
    ->Args({ 1, 1080, 1920 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
