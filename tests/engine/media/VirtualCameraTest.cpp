/*
 * Checks the virtual camera, a drifting view of a backdrop picture, along with the permission
 * answers and the choice of capture mode for real V4L2 devices. An empty temporary folder stands
 * in for the device folder, so results do not depend on the cameras of the machine running the
 * tests. Cameras are listed and opened by name, and a failed open gives null and a log line.
 * Permission follows from whether a camera is available, and its answer arrives with the next
 * runtime step.
 */
#include "engine/media/DesktopCameras.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/CameraPermissions.h"
#include "tests/engine/media/CameraTestSupport.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace wp {
namespace {

using cameratest::PixelAt;
using cameratest::WaitForPictures;

const std::filesystem::path& Backdrop()
{
    // Built on first use and kept for the whole run, so the returned reference stays valid.
    static const std::filesystem::path path = std::filesystem::path(WP_BINARY_DIR) / "content" / "pictures" / "camera_backdrop.png";
    return path;
}

class VirtualCameraTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    // A machine without cameras: an empty device folder.
    test::TempDir noDevices;
};

TEST_F(VirtualCameraTest, ListedAsTheSettingSays)
{
    struct Case {
        VirtualCameraMode mode;
        bool listed;
    };
    // With no devices present, Auto lists the virtual camera just as On does; only Off leaves the
    // list empty.
    for (const Case& c : { Case { VirtualCameraMode::Auto, true }, Case { VirtualCameraMode::On, true }, Case { VirtualCameraMode::Off, false } }) {
        DesktopCameras cameras(c.mode, Backdrop(), noDevices.path);
        auto devices = cameras.Devices();
        ASSERT_EQ(devices.size(), c.listed ? 1u : 0u);
        if (c.listed) {
            EXPECT_EQ(devices[0].name, "Virtual camera");
        }
    }
    EXPECT_EQ(ParseVirtualCameraMode("auto"), VirtualCameraMode::Auto);
    EXPECT_EQ(ParseVirtualCameraMode("off"), VirtualCameraMode::Off);
    // An unknown word gives no value instead of falling back to some mode, so the caller can tell
    // a bad setting apart.
    EXPECT_EQ(ParseVirtualCameraMode("yes"), std::nullopt);
}

TEST_F(VirtualCameraTest, ShowsTheBackdropAtTheNearestSizeAndDrifts)
{
    DesktopCameras cameras(VirtualCameraMode::Auto, Backdrop(), noDevices.path);
    struct Case {
        CameraRequest request;
        CameraSize size;
    };
    // Portrait and landscape requests keep their orientation. 640x480 is not offered, so it gets
    // 1280x720, the nearest landscape size.
    for (const Case& c : { Case { { 1080, 1920, 30 }, { 1080, 1920 } }, Case { { 1280, 720, 30 }, { 1280, 720 } },
             Case { { 640, 480, 30 }, { 1280, 720 } } }) {
        auto picture = cameras.Open("Virtual camera", c.request);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Width(), c.size.width);
        EXPECT_EQ(picture->Height(), c.size.height);
        EXPECT_EQ(picture->RotationAngle(), 0);
        EXPECT_FALSE(picture->IsVerticallyMirrored());
        picture->Stop();
    }

    auto picture = cameras.Open("Virtual camera", { 720, 1280, 30 });
    // Pixels are read only after a first picture has arrived.
    ASSERT_TRUE(WaitForPictures(*picture, 1));
    size_t bytes = size_t(picture->Width()) * picture->Height() * 4;
    // Copied, because the comparison at the end needs this early picture after later ones have
    // replaced it.
    std::vector<uint8_t> first(picture->Pixels(), picture->Pixels() + bytes);
    // A painted room, not a black or flat picture.
    auto wall = PixelAt(*picture, picture->Width() / 2, 40);
    auto floor = PixelAt(*picture, picture->Width() / 2, picture->Height() - 40);
    // The three channels add up to at most 765, so 450 asks for an average of more than 150 each.
    EXPECT_GT(wall.r + wall.g + wall.b, 450) << "a light wall at the top";
    EXPECT_NE(wall.r + wall.g + wall.b, floor.r + floor.g + floor.b);
    EXPECT_EQ(wall.a, 255);
    ASSERT_TRUE(WaitForPictures(*picture, 15));
    EXPECT_NE(std::vector<uint8_t>(picture->Pixels(), picture->Pixels() + bytes), first) << "the view drifts";
}

TEST_F(VirtualCameraTest, MissingBackdropListsNothingAndFailsToOpen)
{
    // Even with the mode set to On, a backdrop that cannot be loaded means there is no camera to
    // offer.
    DesktopCameras cameras(VirtualCameraMode::On, noDevices.path / "missing.png", noDevices.path);
    EXPECT_TRUE(cameras.Devices().empty());
    auto mark = Log::Next();
    EXPECT_EQ(cameras.Open("Virtual camera"), nullptr);
    bool named = false;
    // Only the start of the line is compared, so the wording of the reason stays free.
    for (auto& line : Log::Since(mark))
        named = named || line.text.rfind("Camera \"Virtual camera\" cannot be opened: ", 0) == 0;
    EXPECT_TRUE(named);
}

TEST_F(VirtualCameraTest, PermissionIsGrantedWhenACameraCanBeOpened)
{
    struct Case {
        VirtualCameraMode mode;
        bool granted;
    };
    for (const Case& c : { Case { VirtualCameraMode::Auto, true }, Case { VirtualCameraMode::Off, false } }) {
        Runtime runtime;
        auto cameras = std::make_shared<DesktopCameras>(c.mode, Backdrop(), noDevices.path);
        CameraPermissions permissions(cameras, runtime.Dispatcher());
        EXPECT_EQ(permissions.HasCameraPermission(), c.granted);
        EXPECT_FALSE(permissions.RequestShowsDialog());
        std::optional<bool> answer;
        permissions.RequestCameraPermission([&](bool granted) { answer = granted; });
        EXPECT_FALSE(answer) << "answered on the next frame, not inside the call";
        runtime.Step(1.0 / 60);
        // An empty optional does not equal false, so a refusal has to be delivered as an answer
        // too; staying silent would fail the Off case.
        EXPECT_EQ(answer, c.granted);
    }
}

TEST_F(VirtualCameraTest, MachineWithoutUsableNodesHasNoCameras)
{
    // Regular files named like device nodes are no cameras.
    for (const char* name : { "video0", "video1" })
        std::ofstream(noDevices.path / name) << "x";
    V4l2Cameras machine(noDevices.path);
    EXPECT_TRUE(machine.Devices().empty());
    auto mark = Log::Next();
    EXPECT_EQ(machine.Open("video0"), nullptr);
    // The file exists, yet the error is the one for a device that is not there, because a regular
    // file does not count as a camera.
    EXPECT_TRUE(Log::Contains("Camera \"video0\" cannot be opened: no such device", mark));
}

TEST(V4l2Cameras, ChoosesTheNearestSizeThenThirtyFramesThenRawPictures)
{
    using Mode = V4l2Cameras::Mode;
    // Each entry is a size, whether the pictures are MJPEG, and the frame rate. The larger sizes
    // come both raw and compressed, with raw the slower.
    const std::vector<Mode> webcam = {
        { { 640, 480 }, false, 30 }, { { 1280, 720 }, false, 10 }, { { 1280, 720 }, true, 30 },
        { { 1920, 1080 }, false, 5 }, { { 1920, 1080 }, true, 15 },
    };
    struct Case {
        CameraRequest request;
        CameraSize size;
        bool mjpeg;
    };
    // Size is settled before speed: the 1080x1920 request gets 1920x1080 at 15 fps although
    // 1280x720 would reach 30. The rate asked for then decides whether raw is good enough.
    const std::vector<Case> cases = {
        { { 1280, 720, 30 }, { 1280, 720 }, true },   // YUYV only reaches 10 fps there
        { { 640, 480, 30 }, { 640, 480 }, false },    // raw pictures at full rate
        { { 1080, 1920, 30 }, { 1920, 1080 }, true }, // neither reaches 30: the faster one
        { { 1280, 720, 10 }, { 1280, 720 }, false },  // 10 fps asked: raw is enough
    };
    for (const Case& c : cases) {
        const Mode* mode = V4l2Cameras::ChooseMode(webcam, c.request);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->size, c.size);
        EXPECT_EQ(mode->mjpeg, c.mjpeg);
    }
    // With no modes to choose from the result is null, so callers have to check it before use.
    EXPECT_EQ(V4l2Cameras::ChooseMode({}, {}), nullptr);
}

} // namespace
} // namespace wp
