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

std::atomic<long> gAllocations { 0 };
SDL_malloc_func gMalloc;
SDL_calloc_func gCalloc;
SDL_realloc_func gRealloc;
SDL_free_func gFree;

void* CountedMalloc(size_t n)
{
    ++gAllocations;
    return gMalloc(n);
}
void* CountedCalloc(size_t count, size_t n)
{
    ++gAllocations;
    return gCalloc(count, n);
}
void* CountedRealloc(void* p, size_t n)
{
    ++gAllocations;
    return gRealloc(p, n);
}

// SDL allocations over the quiet frames of each tour screen, by picture name.
std::map<std::string, long> QuietFrameAllocations(const std::string& size)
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
    std::map<std::string, long> counts;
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
            const long before = gAllocations;
            for (int i = 0; i < 4; ++i)
                frame();
            counts[name] = gAllocations - before;
            return shoot(request, ctx);
        });
    });
    SDL_SetMemoryFunctions(gMalloc, gCalloc, gRealloc, gFree);
    EXPECT_EQ(status, 0);
    return counts;
}

} // namespace

TEST(QuietFrames, NoScreenOfTheTourAllocatesWhileItStandsStill)
{
    for (const char* size : { "1080x1920", "540x960" }) {
        const auto counts = QuietFrameAllocations(size);
        EXPECT_GT(counts.size(), 25u) << size;
        for (const auto& [screen, allocations] : counts)
            EXPECT_EQ(allocations, 0) << screen << " at " << size;
    }
}
