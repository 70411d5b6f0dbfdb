#include "engine/backends/headless/HeadlessHost.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/media/VideoThumbnailer.h"
#include "engine/render/CameraFrameSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/Ffprobe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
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
    Image* pictureImage { nullptr };

    void SetUp() override
    {
        Log::SetConsoleEnabled(false);
        UiSystem::Install(rt);
        Object* camera = rt.CreateObject("CameraCanvas");
        camera->AddComponent<Canvas>()->SetRenderMode(CanvasRenderMode::Camera);
        Object* picture = rt.CreateObject("Picture", camera);
        picture->GetTransform().StretchToParent();
        pictureImage = picture->AddComponent<Image>();
        pictureImage->SetColor({ 0.1f, 0.8f, 0.2f, 1 });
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

    auto decoded = VideoThumbnailer::DecodeFirstFrame(result->path);
    ASSERT_TRUE(decoded) << decoded.error();
    const VideoStill& still = *decoded;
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

// Runs a step of the test in a frame's Update, where the app starts recordings and plays sounds.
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

// A click heard and a flash shown in the same frame, as an attack is: in the clip the click's
// first sample and the first bright picture are less than one video frame apart. The flash comes
// on a frame that is a picture's slot (they coincide) and on one between two slots (the picture
// is the next slot's, 1/60 s later).
TEST_P(CaptureRig, AClickIsHeardWithinOneVideoFrameOfThePictureThatShowsIt)
{
    auto mixer = std::make_shared<AudioMixer>();
    rt.GetServices().Provide<AudioMixer>(mixer);
    Image* picture = pictureImage;
    picture->SetColor({ 0, 0, 0, 1 });
    AudioSource* click = rt.CreateObject("Click")->AddComponent<AudioSource>();
    click->SetClip(std::make_shared<AudioClip>("click", std::vector<float>(480, 0.9f), 1));
    FrameScript* script = rt.CreateObject("Script")->AddComponent<FrameScript>();

    struct Case {
        int flashFrame; // 60 fps frames after the start of the recording
    };
    for (const Case c : { Case { 30 }, Case { 31 } }) {
        SCOPED_TRACE(c.flashFrame);
        std::optional<Mp4RecordingResult> result;
        Mp4Recorder recorder(rt.Dispatcher(), { .pixelFormat = "bgra", .waitForFreeFrame = true });
        recorder.Start(dir.path, "sync_" + std::to_string(c.flashFrame), nullptr);
        picture->SetColor({ 0, 0, 0, 1 });
        script->frame = 0;
        script->step = [&](int frame) {
            if (frame == 0)
                source->Attach(&recorder);
            if (frame == c.flashFrame) {
                picture->SetColor({ 1, 1, 1, 1 });
                click->Play();
            }
            if (frame == 60)
                source->Detach();
        };
        host->RunFrames(62);
        script->step = nullptr;
        recorder.Finish([&](const Mp4RecordingResult& r) { result = r; });
        for (int i = 0; i < 5000 && !result; ++i) {
            host->RunFrames(1);
            ::usleep(1000);
        }
        ASSERT_TRUE(result && result->ok) << (result ? result->error : "no result");
        EXPECT_EQ(result->soundBlocksDropped, 0);

        const auto probe = test::Probe(result->path);
        const std::vector<int> brightness = test::FrameBrightness(result->path);
        ASSERT_EQ(brightness.size(), probe.frameTimes.size());
        size_t shown = 0;
        while (shown < brightness.size() && brightness[shown] < 128)
            ++shown;
        ASSERT_LT(shown, brightness.size());
        const std::vector<float> sound = test::DecodeSound(result->path);
        size_t heard = 0;
        while (heard < sound.size() && std::abs(sound[heard]) < 0.3f)
            ++heard;
        ASSERT_LT(heard, sound.size());
        const double offset = static_cast<double>(heard) / 48000 - probe.frameTimes[shown];
        std::printf("[ sync     ] flash at frame %d: picture %.4f s, sound %.4f s, sound - picture %+.1f ms\n",
            c.flashFrame, probe.frameTimes[shown], static_cast<double>(heard) / 48000, offset * 1000);
        EXPECT_LT(std::abs(offset), 1.0 / 30);
        EXPECT_NEAR(probe.audioDuration, probe.duration, 0.03);
    }
}

INSTANTIATE_TEST_SUITE_P(HostDrawing, CaptureRig, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ScreenEveryFrame" : "NothingDrawn"; });

} // namespace
