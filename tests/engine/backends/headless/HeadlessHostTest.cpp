/*
 * Steps a HeadlessHost frame by frame and checks what follows from the frame count: both clocks,
 * the audio position and the frame in which background results land. The Dispatcher ties the
 * timing tests together: work and jobs are counted on it, Settle runs frames while work is
 * pending, and a host with awaitJobs holds a frame for a running job. The other tests check saved
 * screenshots and the services the host provides while it exists. Each test builds its Runtime
 * before the host, so the host is destroyed first.
 */
#include "engine/backends/headless/HeadlessHost.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/platform/HttpClient.h"
#include "engine/render/CameraViewCapture.h"
#include "engine/ui/SpriteSizeProvider.h"
#include "engine/ui/TextMeasurer.h"
#include "tests/support/LoopbackHttpServer.h"

#include <SDL_image.h>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace wp;
namespace fs = std::filesystem;

namespace {

// The process id keeps test processes running side by side apart. Two calls with one tag in the
// same process give the same path, and the second empties it; deleting the folder at the end is
// left to the caller.
fs::path TempDir(const char* tag)
{
    auto dir = fs::temp_directory_path() / fmt::format("wp_{}_{}_{}", tag, ::getpid(), ::testing::UnitTest::GetInstance()->random_seed());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(HeadlessHost, FramesAdvanceBothClocksByOneFrameStep)
{
    Runtime rt;
    HeadlessHost host(rt, { 30, 108, 192 });
    rt.SetTimeScale(0.5f);
    // 15 frames at 30 fps are 0.5 s of unscaled time, which the time scale of 0.5 turns into 0.25
    // s of game time.
    host.RunFrames(15);
    EXPECT_EQ(rt.GetTime().frameCount, 15);
    EXPECT_NEAR(rt.GetTime().unscaledTime, 0.5, 1e-9);
    EXPECT_NEAR(rt.GetTime().time, 0.25, 1e-9) << "game time follows the time scale";
    EXPECT_EQ(host.FramesPerSecond(), 30);
}

TEST(HeadlessHost, AudioFollowsTheVirtualClock)
{
    Runtime rt;
    auto mixer = std::make_shared<AudioMixer>();
    rt.GetServices().Provide<AudioMixer>(mixer);
    HeadlessHost host(rt, { 60, 108, 192 });
    auto* source = rt.CreateObject("Speaker")->AddComponent<AudioSource>();
    source->SetClip(std::make_shared<AudioClip>("tone", std::vector<float>(48000 * 2, 0.1f))); // 1 s
    source->Play();
    host.RunFrames(30);
    EXPECT_NEAR(source->Time(), 0.5, 0.02);
    EXPECT_TRUE(source->IsPlaying());
    // 30 + 40 frames at 60 fps are about 1.17 s, past the end of the 1 s clip.
    host.RunFrames(40);
    EXPECT_FALSE(source->IsPlaying()) << "the clip ended after one second of frames";
}

TEST(HeadlessHost, SettleRunsFramesUntilBackgroundWorkHasLanded)
{
    Runtime rt;
    HeadlessHost host(rt, { 60, 108, 192 });
    EXPECT_EQ(host.Settle(5), 0);
    EXPECT_EQ(rt.GetTime().frameCount, 0) << "nothing pending: no frames";

    std::atomic<bool> release { false };
    bool delivered = false;
    // Counted before the thread starts, so Settle sees pending work even if the worker has not
    // been scheduled yet.
    rt.Dispatcher().BeginWork();
    std::thread worker([&] {
        while (!release)
            std::this_thread::yield();
        // Posting comes before EndWork: the other way round the count could reach zero with the
        // result not yet queued, and Settle could return without delivering it.
        rt.Dispatcher().Post([&] { delivered = true; });
        rt.Dispatcher().EndWork();
    });
    // The worker finishes once frames have started: settle must keep running them meanwhile.
    auto releaseHook = rt.AddFrameHook(FramePhase::BeforeUpdate, [&] {
        if (rt.GetTime().frameCount == 3)
            release = true;
    });
    EXPECT_EQ(host.Settle(10), 0);
    worker.join();
    EXPECT_TRUE(delivered) << "the result reached the main thread";
    EXPECT_GE(rt.GetTime().frameCount, 4);
    EXPECT_NEAR(rt.GetTime().unscaledTime, static_cast<double>(rt.GetTime().frameCount) / 60, 1e-9)
        << "settled frames are ordinary frames of the virtual clock";
}

TEST(HeadlessHost, SettleGivesUpAtTheTimeoutWithTheCountLeft)
{
    Runtime rt;
    HeadlessHost host(rt, { 60, 108, 192 });
    rt.Dispatcher().BeginWork();
    rt.Dispatcher().BeginWork();
    auto start = std::chrono::steady_clock::now();
    // The timeout is real time, not the virtual clock. Nothing ends the two pieces of work, so
    // Settle returns 2 after about 0.1 s.
    EXPECT_EQ(host.Settle(0.1), 2);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.09);
    EXPECT_GT(rt.GetTime().frameCount, 0);
    rt.Dispatcher().EndWork();
    rt.Dispatcher().EndWork();
}

// The demo tour's walk is fixed in frames, so a worker's result must land in the same frame
// however slow the worker is: a slow server stands for a loaded machine. Downloads one after
// another (each sent from the previous one's result) land one frame apart. A timer counted as
// work is not waited for (it ends only as frames pass); the long bound turns a wrong wait into a
// hang instead of a slow pass.
TEST(HeadlessHost, AwaitingJobsLandsEachSlowResultInTheNextFrame)
{
    test::LoopbackHttpServer server;
    server.Route("/clip", { .body = "clip", .delay = std::chrono::milliseconds(500) });
    // Without awaitJobs one frame is over long before the 500 ms reply; with it, the frame waits
    // for the reply.
    for (bool await : { false, true }) {
        SCOPED_TRACE(await ? "awaiting jobs" : "not awaiting jobs");
        Runtime rt;
        HeadlessHost host(rt, { .fps = 60, .width = 108, .height = 192, .awaitJobs = await, .jobWaitSeconds = 600 });
        HttpClient http(rt.Dispatcher(), rt.Events());
        rt.Dispatcher().BeginWork(); // a timer that ends only in a later frame
        auto timer = rt.AddFrameHook(FramePhase::BeforeUpdate, [&] {
            if (rt.GetTime().frameCount == 4)
                rt.Dispatcher().EndWork();
        });
        std::vector<int64_t> landed;
        http.Send({ .url = server.Url("/clip") }, [&](HttpResult) {
            landed.push_back(rt.GetTime().frameCount);
            http.Send({ .url = server.Url("/clip") }, [&](HttpResult) { landed.push_back(rt.GetTime().frameCount); });
        });
        host.RunFrames(1);
        if (!await) {
            EXPECT_TRUE(landed.empty()) << "without the wait the result lands whenever the worker is done";
            // Drains both downloads and the timer before the pass ends, because the callbacks
            // refer to landed and http, which are locals of this pass.
            EXPECT_EQ(host.Settle(60), 0);
            continue;
        }
        host.RunFrames(3);
        // The first request, sent before any frame, lands in frame 1; its callback sends the
        // second, which lands in frame 2.
        EXPECT_EQ(landed, (std::vector<int64_t> { 1, 2 }));
        EXPECT_EQ(rt.GetTime().frameCount, 4);
        EXPECT_EQ(rt.Dispatcher().PendingWork(), 0) << "the timer ended in its own frame";
    }
}

// A job past the bound (a request to a silent server) is waited for once, not in every frame;
// once none runs, the next job is waited for again.
TEST(HeadlessHost, AJobPastTheBoundStallsOneFrameAndWaitingResumesWhenNoneRuns)
{
    test::LoopbackHttpServer server;
    server.Route("/clip", { .body = "clip", .delay = std::chrono::milliseconds(200) });
    Runtime rt;
    // Long enough for the slow request even on a loaded machine.
    HeadlessHost host(rt, { .fps = 60, .width = 108, .height = 192, .awaitJobs = true, .jobWaitSeconds = 5 });
    const int64_t since = Log::Next();
    // EndJob comes only after the five frames, so this job outlasts the 5 s bound. A single
    // warning is the sign that only one frame waited for it.
    rt.Dispatcher().BeginJob();
    host.RunFrames(5);
    int warnings = 0;
    for (const auto& line : Log::Since(since))
        warnings += line.text.find("background jobs unfinished") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(rt.GetTime().frameCount, 5);
    rt.Dispatcher().EndJob();
    host.RunFrames(1); // sees no job running

    HttpClient http(rt.Dispatcher(), rt.Events());
    int64_t landed = 0;
    http.Send({ .url = server.Url("/clip") }, [&](HttpResult) { landed = rt.GetTime().frameCount; });
    host.RunFrames(1);
    // Five frames with the stuck job, one with no job, then the one that waited for the 200 ms
    // reply: 5 + 1 + 1 = 7.
    EXPECT_EQ(landed, 7);
}

TEST(HeadlessHost, ScreenshotWritesAPngOfTheChosenSize)
{
    auto dir = TempDir("headless_shot");
    Runtime rt;
    HeadlessHost host(rt, { 60, 90, 160 });
    EXPECT_EQ(host.Screenshot((dir / "a.png").string()), "");
    SDL_Surface* s = IMG_Load((dir / "a.png").c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 90);
    EXPECT_EQ(s->h, 160);
    SDL_FreeSurface(s);

    ASSERT_TRUE(host.SetOutputSize(1080, 1920));
    EXPECT_EQ(host.Screenshot((dir / "b.png").string()), "");
    s = IMG_Load((dir / "b.png").c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 1080);
    SDL_FreeSurface(s);

    EXPECT_NE(host.Screenshot((dir / "missing" / "c.png").string()), "") << "a folder that is not there";
    fs::remove_all(dir);
}

TEST(HeadlessHost, ProvidesMeasuringServicesForItsLifetime)
{
    Runtime rt;
    {
        HeadlessHost host(rt, { 60, 108, 192 });
        auto* measurer = rt.GetServices().Find<TextMeasurer>();
        ASSERT_NE(measurer, nullptr);
        TextStyle style;
        style.fontSize = 40;
        Vec2 one = measurer->Measure("Wobble", style, 0);
        Vec2 wrapped = measurer->Measure("Wobble wobble wobble", style, 200);
        EXPECT_GT(one.x, 60);
        // More than 1.5 times the single-line height means the text broke into at least two lines
        // at the width limit of 200.
        EXPECT_GT(wrapped.y, one.y * 1.5f);
        EXPECT_LE(wrapped.x, 200);
        EXPECT_NE(rt.GetServices().Find<SpriteSizeProvider>(), nullptr);
        ASSERT_NE(rt.GetServices().Find<CameraViewCapture>(), nullptr);
        std::vector<uint8_t> frame;
        EXPECT_TRUE(rt.GetServices().Get<CameraViewCapture>().Capture(72, 128, frame));
        // Four bytes for each pixel: 72 x 128 x 4 = 36864.
        EXPECT_EQ(frame.size(), 72u * 128u * 4u);
        EXPECT_EQ(rt.GetServices().Get<SpriteSizeProvider>().SpriteSize("nothing"), (Vec2 {}));
    }
    EXPECT_EQ(rt.GetServices().Find<TextMeasurer>(), nullptr) << "no service left pointing into a gone renderer";
    EXPECT_EQ(rt.GetServices().Find<CameraViewCapture>(), nullptr);
}
