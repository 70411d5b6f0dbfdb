// A screen that stands still draws every frame without asking SDL for memory: the software
// renderer's temporaries (a scaled copy reaching past the output, a blended triangle, a mirrored
// or turned copy) cost a fresh allocation and its clearing every frame, which at 1080x1920 is
// most of a frame's time in page faults. The whole demo tour runs in-process, headless, and at
// each of its pictures the screen is drawn for a few frames as a window would draw it, counting
// SDL's allocations.
#include "app/AppSetup.h"
#include "engine/automation/CommandRegistry.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/render/FrameRenderer.h"
#include "tests/support/TempDir.h"

#include <SDL.h>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kQuietFrames = 4;
std::atomic<long> gAllocations { 0 };
std::atomic<long> gBytes { 0 };
SDL_malloc_func gMalloc;
SDL_calloc_func gCalloc;
SDL_realloc_func gRealloc;
SDL_free_func gFree;

void* CountedMalloc(size_t n)
{
    ++gAllocations;
    gBytes += static_cast<long>(n);
    return gMalloc(n);
}
void* CountedCalloc(size_t count, size_t n)
{
    ++gAllocations;
    gBytes += static_cast<long>(count * n);
    return gCalloc(count, n);
}
void* CountedRealloc(void* p, size_t n)
{
    ++gAllocations;
    gBytes += static_cast<long>(n);
    return gRealloc(p, n);
}

struct Allocated {
    long count { 0 };
    long bytes { 0 };
};

// SDL's allocations over the quiet frames of each tour screen, by picture name.
std::map<std::string, Allocated> QuietFrameAllocations(const std::string& size)
{
    SDL_GetMemoryFunctions(&gMalloc, &gCalloc, &gRealloc, &gFree);
    SDL_SetMemoryFunctions(CountedMalloc, CountedCalloc, CountedRealloc, gFree);
    wp::test::TempDir work("wp-quiet-frames");
    AppOptions options;
    options.headless = true;
    options.seed = 1;
    options.now = "2026-03-07T14:05:09";
    options.dataDir = (work.path / "data").string();
    options.tourDir = (work.path / "tour").string();
    options.windowSize = size;
    options.sizeGiven = true;
    std::map<std::string, Allocated> counts;
    const int status = RunApp(options, [&](wp::CommandRegistry& registry) {
        wp::CommandHandler shoot = *registry.Find("screenshot");
        registry.Add("screenshot", [&counts, shoot](const nlohmann::json& request, wp::AutomationContext& ctx) {
            auto* host = dynamic_cast<wp::HeadlessHost*>(&ctx.host);
            std::string name = fs::path(request.value("file", std::string())).stem().string();
            name = name.substr(name.find('-') + 1);
            auto frame = [&] {
                host->RunFrames(1);
                host->Frames().Draw(ctx.runtime);
            };
            // The first drawings load the screen's pictures and texts; the next ones are quiet.
            for (int i = 0; i < 3; ++i)
                frame();
            const long before = gAllocations, bytesBefore = gBytes;
            for (int i = 0; i < kQuietFrames; ++i)
                frame();
            counts[name] = { gAllocations - before, gBytes - bytesBefore };
            return shoot(request, ctx);
        });
    });
    SDL_SetMemoryFunctions(gMalloc, gCalloc, gRealloc, gFree);
    EXPECT_EQ(status, 0);
    return counts;
}

} // namespace

// What stays: a text whose words change gets its new picture (the loading screen's progress,
// the typing dots), and SDL's triangle path still takes small blocks for sliced boxes that
// stretch. A temporary of a scaled picture is tens of kilobytes and up (8 MB for a full-screen
// background at 1080x1920): no screen takes one.
TEST(QuietFrames, NoScreenOfTheTourAllocatesAScaledTemporaryWhileItStandsStill)
{
    constexpr long kBytesPerFrame = 16 * 1024;
    for (const char* size : { "1080x1920", "540x960" }) {
        const auto counts = QuietFrameAllocations(size);
        EXPECT_GT(counts.size(), 25u) << size;
        int silent = 0;
        for (const auto& [screen, allocated] : counts) {
            if (screen == "loading")
                continue; // its bar grows and its text counts up every frame: not a quiet screen
            EXPECT_LE(allocated.bytes, kBytesPerFrame * kQuietFrames)
                << screen << " at " << size << ": " << allocated.count << " allocations";
            silent += allocated.count == 0;
        }
        // Most screens take nothing at all.
        EXPECT_GE(silent, static_cast<int>(counts.size()) * 2 / 3) << size;
    }
}
