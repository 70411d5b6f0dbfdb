#include "engine/backends/headless/HeadlessHost.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/media/VideoThumbnailer.h"
#include "engine/render/CameraFrameSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/Ffprobe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

using namespace wp;

namespace {

// A camera-mode canvas painted green under an overlay canvas with a big red button: what the
// recorder takes must be the green camera view only. The host either draws nothing during frames
// (the view is drawn offscreen at the clip's size) or draws the screen every frame like a window
// (the view is read back from that drawing at the screen's size and scaled by the recorder).
struct CaptureRig : ::testing::TestWithParam<bool> {
    test::TempDir dir { "wp-capture" };
    Runtime rt;
    std::unique_ptr<HeadlessHost> host;
    CameraFrameSource* source { nullptr };

    void SetUp() override
    {
        Log::SetConsoleEnabled(false);
        UiSystem::Install(rt);
        Object* camera = rt.CreateObject("CameraCanvas");
        camera->AddComponent<Canvas>()->SetRenderMode(CanvasRenderMode::Camera);
        Object* picture = rt.CreateObject("Picture", camera);
        picture->GetTransform().StretchToParent();
        picture->AddComponent<Image>()->SetColor({ 0.1f, 0.8f, 0.2f, 1 });
        Object* ui = rt.CreateObject("Interface");
        ui->AddComponent<Canvas>();
        Object* button = rt.CreateObject("Button", ui);
        button->GetTransform().StretchToParent();
        button->AddComponent<Image>()->SetColor({ 1, 0, 0, 1 });
        source = rt.CreateObject("Source")->AddComponent<CameraFrameSource>();
        host = std::make_unique<HeadlessHost>(rt, HeadlessHostOptions { .fps = 60, .width = 540, .height = 960, .drawEveryFrame = GetParam() });
        host->RunFrames(1);
    }
    void TearDown() override { host.reset(); }
};

TEST_P(CaptureRig, ThirtyFramesASecondOfTheCameraViewWithoutTheInterface)
{
    MainThreadDispatcher& dispatcher = rt.Dispatcher();
    std::optional<Mp4RecordingResult> result;
    {
        Mp4Recorder recorder(dispatcher, { .pixelFormat = "bgra", .waitForFreeFrame = true });
        recorder.Start(dir.path, "capture", nullptr);
        source->Attach(&recorder);
        host->RunFrames(120); // 2 s at 60 frames a second
        source->Detach();
        recorder.Finish([&](const Mp4RecordingResult& r) { result = r; });
        for (int i = 0; i < 5000 && !result; ++i) {
            host->RunFrames(1);
            ::usleep(1000);
        }
    }
    ASSERT_TRUE(result && result->ok) << (result ? result->error : "no result");
    EXPECT_EQ(source->FramesCaptured(), 61); // 0 s ... 2 s, both ends
    EXPECT_EQ(result->framesDropped, 0);
    auto probe = test::Probe(result->path);
    EXPECT_EQ(probe.width, 720);
    EXPECT_EQ(probe.height, 1280);
    EXPECT_NEAR(probe.duration, 61 / 30.0, 0.05);

    VideoStill still = VideoThumbnailer::DecodeFirstFrame(result->path);
    ASSERT_TRUE(still) << still.error;
    long red = 0, green = 0;
    for (size_t i = 0; i < still.rgba.size(); i += 4) {
        const int r = still.rgba[i], g = still.rgba[i + 1];
        red += r > 180 && g < 80;
        green += g > 150 && r < 80;
    }
    const long pixels = static_cast<long>(still.rgba.size() / 4);
    EXPECT_EQ(red, 0);
    EXPECT_GT(green, pixels * 9 / 10);
}

// A picture asked of the next drawing that never came (detached first, or the frame was not
// drawn) goes back to the recorder: the clip finishes with what was drawn.
TEST_P(CaptureRig, APictureWaitingForTheDrawingGoesBackWhenDetached)
{
    MainThreadDispatcher& dispatcher = rt.Dispatcher();
    std::optional<Mp4RecordingResult> result;
    Mp4Recorder recorder(dispatcher, { .pixelFormat = "bgra", .waitForFreeFrame = true });
    recorder.Start(dir.path, "detached", nullptr);
    host->RunFrames(1);
    source->Attach(&recorder); // asks for this frame's picture, but no frame is run
    source->Detach();
    EXPECT_EQ(source->FramesCaptured(), GetParam() ? 0 : 1);
    recorder.Finish([&](const Mp4RecordingResult& r) { result = r; });
    for (int i = 0; i < 5000 && !result; ++i) {
        host->RunFrames(1);
        ::usleep(1000);
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->framesWritten, GetParam() ? 0 : 1);
    EXPECT_EQ(recorder.PoolBytes(), 0u) << "every frame came back and was freed";
}

INSTANTIATE_TEST_SUITE_P(HostDrawing, CaptureRig, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ScreenEveryFrame" : "NothingDrawn"; });

} // namespace
