// The short-video feed as a user meets it, in the real app (headless backend, the built content,
// real decoding on the player's worker thread): the time from lifting the finger on a feed item
// to the frame whose picture is the clip's first, and from pressing next in the player to the
// next clip's first picture. Frames run back to back, so the figure is the work (decode, open,
// frame code); the frames it took are reported too (each a 16.7 ms refresh on a 60 Hz screen).
#include "app/ads/HouseAdInventory.h"
#include "app/ads/LocalAdService.h"
#include "app/ads/ToastOverlay.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/feed/ZezIzaScreen.h"
#include "app/feed/ZezIzaUIItem.h"
#include "app/AppScenes.h"
#include "app/shell/UIManager.h"
#include "app/video/VideoController.h"
#include "app/video/VideoPlayContent.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoPlayer.h"
#include "engine/media/VideoTexture.h"
#include "engine/media/AudioMixer.h"
#include "engine/platform/EventHaptics.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/JsonLinesAttribution.h"
#include "engine/platform/Knobs.h"
#include "engine/platform/Localization.h"
#include "engine/platform/MachineDeviceInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include <unistd.h>

using namespace wp;
namespace fs = std::filesystem;

namespace {

// The app's home scene after start, with the feed open on its list.
struct FeedApp {
    fs::path data { fs::temp_directory_path() / fmt::format("wp_feed_bench_{}", ::getpid()) };
    Runtime rt;
    Knobs knobs;
    std::unique_ptr<HeadlessHost> host;
    ZezIzaScreen* screen { nullptr };

    FeedApp()
    {
        Log::SetConsoleEnabled(false);
        fs::remove_all(data);
        fs::create_directories(data);
        rt.GetPaths().persistentDataPath = data;
        rt.GetPaths().contentPath = fs::path(WP_BINARY_DIR) / "content";
        rt.Prefs().Open(data / "prefs.json");
        knobs.Set("ads.interstitial.fill", false);
        knobs.Set("ads.app_open.fill", false);
        std::string error = ConfigureAppScenes(rt, { "LoadingDuration=0", "ConsentRequired=false" }, [&] { Provide(); });
        if (!error.empty())
            std::abort();
        host = std::make_unique<HeadlessHost>(rt);
        for (int i = 0; i < 600 && !UIManager::Find(); ++i)
            host->RunFrames(1);
        host->RunFrames(30);
        host->Settle(10); // shipped clips copied into the store
        DataManager::Get().GetData<UserData>()->UserSaveData().IsDoneVideoCall = true;
        UIManager::Get().CloseCurrentScreen();
        screen = UIManager::Get().ShowScreen<ZezIzaScreen>();
        host->RunFrames(2);
    }
    // The phone services the feed's way meets (the window-only ones are left out).
    void Provide()
    {
        auto& services = rt.GetServices();
        services.Provide<Knobs>(std::shared_ptr<Knobs>(&knobs, [](Knobs*) { }));
        services.Provide<HttpClient>(std::make_shared<HttpClient>(rt.Dispatcher(), rt.Events()));
        services.Provide<AudioMixer>(std::make_shared<AudioMixer>());
        services.Provide<DeviceInfo>(std::make_shared<MachineDeviceInfo>(data));
        services.Provide<Haptics>(std::make_shared<EventHaptics>(rt.Events()));
        services.Provide<AnalyticsService>(std::make_shared<JsonLinesAnalytics>(data / "analytics.jsonl", rt.Events()));
        services.Provide<AttributionService>(std::make_shared<JsonLinesAttribution>(data / "attribution.jsonl", rt.Events()));
        services.Provide<AdService>(std::make_shared<LocalAdService>(rt, HouseAdInventory::Defaults()));
        services.Provide<Toasts>(std::make_shared<ToastOverlay>(rt));
        auto localization = std::make_shared<Localization>();
        (void)localization->LoadFile(rt.GetPaths().contentPath / "localization.json");
        services.Provide<Localization>(localization);
    }
    ~FeedApp()
    {
        rt.Quit();
        fs::remove_all(data);
    }

    VideoPlayer* Player() const { return screen->_subContentController->VideoController()->Player(); }
    const VideoFrame* Picture() const { return Player()->Texture()->Frame().get(); }

    // Frames until the player shows a decoded picture other than `before` (the last one of the
    // previous clip stays up until the new clip presents); the frames it took.
    int FramesToNewPicture(const VideoFrame* before)
    {
        int frames = 0;
        while ((!Picture() || Picture() == before) && frames < 600) {
            host->RunFrames(1);
            ++frames;
        }
        return frames;
    }
    // Touch down on the object and run a frame; the caller lifts the finger (LiftFinger).
    Vec2 PressDown(Object* object)
    {
        Vec2 centre = RectTransformUtility::CanvasRect(*object).Center();
        UiSystem::Find(rt)->Input().TouchDown(0, centre);
        host->RunFrames(1);
        return centre;
    }
    void LiftFinger(Vec2 at) { UiSystem::Find(rt)->Input().TouchUp(0, at); }
};

void Report(benchmark::State& state, double seconds, int64_t frames, int64_t runs)
{
    state.counters["ms_per_clip"] = 1000 * seconds / static_cast<double>(runs);
    state.counters["frames_per_clip"] = static_cast<double>(frames) / static_cast<double>(runs);
}

void BM_FeedTapToFirstPicture(benchmark::State& state)
{
    FeedApp app;
    double seconds = 0;
    int64_t frames = 0, runs = 0;
    for (auto _ : state) {
        Object* item = app.screen->_videoList[static_cast<size_t>(runs % 2)]->_btnPlay->GetObject();
        const VideoFrame* before = app.Picture();
        Vec2 at = app.PressDown(item);
        auto start = std::chrono::steady_clock::now();
        app.LiftFinger(at); // the click is handled at the start of the next frame
        frames += app.FramesToNewPicture(before);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        state.PauseTiming();
        app.screen->_subContentController->ClickBack();
        app.host->RunFrames(2);
        state.ResumeTiming();
    }
    Report(state, seconds, frames, runs);
}
BENCHMARK(BM_FeedTapToFirstPicture)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FeedNextToFirstPicture(benchmark::State& state)
{
    FeedApp app;
    app.screen->HandleClickPlayVideo(app.screen->_videoList[0]);
    app.FramesToNewPicture(nullptr);
    double seconds = 0;
    int64_t frames = 0, runs = 0;
    for (auto _ : state) {
        // 0 → 1 → 2 and back to 0 through previous: all three play without a popup.
        const bool forward = runs % 4 < 2;
        const VideoFrame* before = app.Picture();
        auto start = std::chrono::steady_clock::now();
        forward ? app.screen->_subContentController->_btnNext->Press()
                : app.screen->_subContentController->_btnPrev->Press();
        frames += app.FramesToNewPicture(before);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        state.PauseTiming();
        app.host->RunFrames(3);
        state.ResumeTiming();
    }
    Report(state, seconds, frames, runs);
}
BENCHMARK(BM_FeedNextToFirstPicture)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
