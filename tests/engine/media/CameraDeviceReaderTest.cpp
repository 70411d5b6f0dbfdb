/*
 * Runs CameraDeviceReader on FFmpeg filter graphs instead of hardware, so colours, picture rates,
 * endings and stalls can be set from a string. Open hands back either a picture object or an error
 * text, and each test checks that result before dereferencing it. Pictures then arrive in real
 * time, so the tests poll Version() or Failed() against a deadline rather than expect a state at
 * once. The two failure tests also take a log mark after opening and read only the lines logged
 * since then.
 */
#include "engine/media/CameraDeviceReader.h"

#include "engine/core/Log.h"
#include "tests/engine/media/CameraTestSupport.h"

#include <gtest/gtest.h>

namespace wp {
namespace {

using cameratest::PixelAt;
using cameratest::WaitForPictures;

// lavfi stands in for a camera: FFmpeg's device input like video4linux2, fed by a filter graph.
CameraInput Graph(const std::string& graph) { return { "lavfi", graph, {} }; }

class CameraDeviceReaderTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
};

TEST_F(CameraDeviceReaderTest, ConvertsEachPixelFormatToRgba)
{
    struct Case {
        const char* format;
        int r, g, b;
    };
    // The formats a camera delivers: YUYV raw, planar YUV (as MJPEG decodes), and RGB.
    for (const Case& c : { Case { "yuyv422", 255, 0, 0 }, Case { "yuv420p", 0, 0, 255 }, Case { "yuvj422p", 0, 255, 0 },
             Case { "rgb24", 255, 255, 0 } }) {
        SCOPED_TRACE(c.format);
        char graph[160];
        // The expected colour is also the source colour: the yuv420p case gives
        // "color=c=0x0000ff:s=320x240:r=30,format=yuv420p,realtime". The realtime filter paces the
        // pictures by their timestamps.
        std::snprintf(graph, sizeof graph, "color=c=0x%02x%02x%02x:s=320x240:r=30,format=%s,realtime", c.r, c.g, c.b, c.format);
        auto opened = CameraDeviceReader::Open("Test camera", Graph(graph), 30, {});
        ASSERT_TRUE(opened) << opened.error();
        auto picture = *opened;
        EXPECT_EQ(picture->Width(), 320);
        EXPECT_EQ(picture->Height(), 240);
        ASSERT_TRUE(WaitForPictures(*picture, 2));
        auto px = PixelAt(*picture, 160, 120);
        // The trip through YUV rounds, so a channel may be off by up to 6; alpha has no source
        // value and must be exactly 255.
        EXPECT_NEAR(px.r, c.r, 6);
        EXPECT_NEAR(px.g, c.g, 6);
        EXPECT_NEAR(px.b, c.b, 6);
        EXPECT_EQ(px.a, 255);
        EXPECT_TRUE(picture->IsPlaying());
        picture->Stop();
    }
}

TEST_F(CameraDeviceReaderTest, ADeviceThatCannotBeOpenedAnswersWithTheReason)
{
    struct Case {
        CameraInput input;
    };
    // Three separate ways to fail: a device path that does not exist, an unknown input format, and
    // a known input whose graph names no real filter.
    for (const CameraInput& input : { CameraInput { "video4linux2", "/nonexistent/video9", {} },
             CameraInput { "no-such-input", "x", {} }, Graph("nosuchfilter=1") }) {
        SCOPED_TRACE(input.format + " " + input.url);
        auto opened = CameraDeviceReader::Open("Broken", input, 30, {});
        ASSERT_FALSE(opened);
        EXPECT_FALSE(opened.error().empty());
    }
}

TEST_F(CameraDeviceReaderTest, ADeviceThatEndsIsReportedOnceNeverAsAFrozenSuccess)
{
    // At 30 pictures a second, d=0.2 yields about six pictures before the source ends by itself.
    auto opened = CameraDeviceReader::Open("Short camera", Graph("testsrc2=s=160x120:r=30:d=0.2"), 30, {});
    ASSERT_TRUE(opened) << opened.error();
    auto picture = *opened;
    auto mark = Log::Next();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!picture->Failed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(picture->Failed());
    EXPECT_FALSE(picture->IsPlaying());
    // Asking again after the failure must not log a second line, which the count below checks.
    picture->Failed();
    int lines = 0;
    for (auto& line : Log::Since(mark))
        lines += line.text == "Camera \"Short camera\" stopped sending pictures: the device ended its pictures";
    EXPECT_EQ(lines, 1);
}

TEST_F(CameraDeviceReaderTest, AStalledDeviceFails)
{
    CameraReaderOptions options;
    // With setpts=30*PTS the 1/30 s spacing becomes 1 s, so the gap after a picture outlasts this
    // limit.
    options.stallSeconds = 0.2;
    // One picture per 10 s: far slower than the stall limit.
    auto opened = CameraDeviceReader::Open("Slow camera", Graph("testsrc2=s=160x120:r=30,setpts=30*PTS,realtime=limit=10"), 30, options);
    ASSERT_TRUE(opened) << opened.error();
    auto picture = *opened;
    auto mark = Log::Next();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!picture->Failed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(picture->Failed());
    bool named = false;
    // Only the start of the line is compared, because the measured seconds that follow vary.
    for (auto& line : Log::Since(mark))
        named = named || line.text.rfind("Camera \"Slow camera\" stopped sending pictures: no picture for ", 0) == 0;
    EXPECT_TRUE(named);
    picture->Stop(); // the reader may sit in the filter's wait; stopping still ends it
}

TEST_F(CameraDeviceReaderTest, StopEndsThePicturesAndKeepsTheLastOne)
{
    auto opened = CameraDeviceReader::Open("Test camera", Graph("testsrc2=s=320x240:r=30,realtime"), 30, {});
    ASSERT_TRUE(opened) << opened.error();
    auto picture = *opened;
    ASSERT_TRUE(WaitForPictures(*picture, 2));
    picture->Stop();
    // Read after Stop() returns, so a picture that arrived while stopping is not counted as a late
    // one.
    uint64_t stopped = picture->Version();
    // A running 30 fps source would deliver about six pictures in 0.2 s, so here the timeout is
    // the expected result.
    EXPECT_FALSE(WaitForPictures(*picture, 1, 0.2));
    EXPECT_EQ(picture->Version(), stopped);
    EXPECT_NE(picture->Pixels(), nullptr);
    EXPECT_FALSE(picture->Failed()) << "stopping is no failure";
}

} // namespace
} // namespace wp
