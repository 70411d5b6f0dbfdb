// Frame times of every screen of the demo tour as the user meets it: the real app in a window
// (SDL's dummy video driver and software renderer, no sound device), walked by the tour, at the
// window sizes 1080x1920 and 540x960. Where the tour takes a picture, the screen first runs
// frames for a while (WP_TOUR_FRAME_SECONDS, 1 s by default) without the window's pacing to 60
// frames a second, each timed from outside as one whole window frame (events, the runtime's step,
// drawing, present), and the memory SDL takes during them is counted: a steady screen takes none.
//
// Run it on two cores, as the budgets are set for: taskset -c 0,1 build/bench/bench_TourFrameBench
// The table of screens goes to standard output; WP_TOUR_FRAMES_JSON=FILE also writes it as JSON.
// Budgets: p99 at most 8 ms at 1080x1920 and 4 ms at 540x960 on every screen.
#include "bench/WindowTour.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// SDL's own allocations, counted through its memory functions (set before SDL starts).
std::atomic<long> gSdlAllocations { 0 };
std::atomic<long> gSdlBytes { 0 };
SDL_malloc_func gMalloc;
SDL_calloc_func gCalloc;
SDL_realloc_func gRealloc;
SDL_free_func gFree;

void* CountedMalloc(size_t n)
{
    ++gSdlAllocations;
    gSdlBytes += static_cast<long>(n);
    return gMalloc(n);
}
void* CountedCalloc(size_t count, size_t n)
{
    ++gSdlAllocations;
    gSdlBytes += static_cast<long>(count * n);
    return gCalloc(count, n);
}
void* CountedRealloc(void* p, size_t n)
{
    ++gSdlAllocations;
    gSdlBytes += static_cast<long>(n);
    return gRealloc(p, n);
}

double Percentile(std::vector<double> ms, double p)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
}

double SecondsPerScreen()
{
    const char* text = std::getenv("WP_TOUR_FRAME_SECONDS");
    double s = text ? std::atof(text) : 1.0;
    return s > 0 ? s : 1.0;
}

// In the child: every screenshot of the tour preceded by timed frames; one JSON object per screen
// into `out`.
void TimeScreens(wp::CommandRegistry& registry, std::FILE* out)
{
    const double seconds = SecondsPerScreen();
    wp::CommandHandler shoot = *registry.Find("screenshot");
    registry.Add("screenshot", [=](const nlohmann::json& request, wp::AutomationContext& ctx) {
        using Clock = std::chrono::steady_clock;
        const int fps = ctx.runtime.TargetFrameRate();
        // Unpaced: each frame's time is its work, not the wait for the next 1/60 s.
        ctx.runtime.SetTargetFrameRate(1'000'000);
        ctx.host.RunFrames(2); // the first frame's step carries the tour's pause before it
        std::vector<double> ms;
        const long allocationsBefore = gSdlAllocations, bytesBefore = gSdlBytes;
        const auto begin = Clock::now();
        while (ms.size() < 30 || (ms.size() < 2000 && Clock::now() - begin < std::chrono::duration<double>(seconds))) {
            auto start = Clock::now();
            ctx.host.RunFrames(1);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (ctx.runtime.HasQuit())
                break;
        }
        const double frames = static_cast<double>(ms.size());
        ctx.runtime.SetTargetFrameRate(fps);
        nlohmann::json line { { "screen", wp::bench::TourScreenName(request) }, { "frames", ms.size() },
            { "p50", Percentile(ms, 0.5) }, { "p99", Percentile(ms, 0.99) }, { "max", Percentile(ms, 1.0) },
            { "sdl_allocs_per_frame", static_cast<double>(gSdlAllocations - allocationsBefore) / frames },
            { "sdl_kb_per_frame", static_cast<double>(gSdlBytes - bytesBefore) / 1024 / frames } };
        std::fprintf(out, "%s\n", line.dump().c_str());
        std::fflush(out);
        return shoot(request, ctx);
    });
}

void BM_TourFrames(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const double budget = width >= 1080 ? 8 : 4;
    const fs::path work = fs::temp_directory_path() / fmt::format("wp_tour_frames_{}_{}x{}", ::getpid(), width, height);
    std::vector<nlohmann::json> screens;
    int status = -1;
    wp::bench::WindowTourResult run;
    for (auto _ : state) {
        run = wp::bench::RunWindowTour(width, height, work, [] {
            SDL_GetMemoryFunctions(&gMalloc, &gCalloc, &gRealloc, &gFree);
            SDL_SetMemoryFunctions(CountedMalloc, CountedCalloc, CountedRealloc, gFree);
        }, TimeScreens);
        status = run.status;
        screens = run.rows;
    }
    if (screens.empty()) {
        state.SkipWithError(("the tour timed no screen; its log: " + run.log.string()).c_str());
        return;
    }
    std::printf("\n%dx%d (budget p99 %.0f ms)\n%-28s %7s %8s %8s %8s %12s %10s\n", width, height, budget, "screen", "frames",
        "p50 ms", "p99 ms", "max ms", "SDL allocs/f", "SDL kB/f");
    double worst = 0;
    int over = 0;
    for (const auto& s : screens) {
        const double p99 = s["p99"].get<double>();
        worst = std::max(worst, p99);
        over += p99 > budget;
        std::printf("%-28s %7d %8.2f %8.2f %8.2f %12.1f %10.1f%s\n", s["screen"].get<std::string>().c_str(),
            s["frames"].get<int>(), s["p50"].get<double>(), p99, s["max"].get<double>(),
            s["sdl_allocs_per_frame"].get<double>(), s["sdl_kb_per_frame"].get<double>(), p99 > budget ? "  over" : "");
    }
    std::fflush(stdout);
    if (const char* file = std::getenv("WP_TOUR_FRAMES_JSON")) {
        std::ofstream json(fmt::format("{}.{}x{}", file, width, height));
        json << nlohmann::json(screens).dump(1) << "\n";
    }
    state.counters["screens"] = static_cast<double>(screens.size());
    state.counters["worst_p99_ms"] = worst;
    state.counters["screens_over_budget"] = over;
    state.counters["budget_p99_ms"] = budget;
    state.counters["tour_status"] = status;
    std::error_code ec;
    fs::remove_all(work, ec);
}

} // namespace

BENCHMARK(BM_TourFrames)->Args({ 1080, 1920 })->Args({ 540, 960 })->Unit(benchmark::kSecond)->Iterations(1);
