/*
 * Checks simulated cameras whose devices, permission and orientation are set through knobs and
 * whose pictures follow the runtime's clock. A test changes a knob or steps frames, then reads the
 * picture. Pictures keep following the knobs after they are opened, so a new rotation or an
 * unplugged device shows on them too. Version brings a picture up to the current time, so it is
 * called before the number or pixels are read.
 */
#include "engine/platform/ScriptedCameras.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Knobs.h"
#include "engine/platform/ScriptedPermissions.h"
#include "engine/platform/SyntheticCameraPicture.h"

#include <gtest/gtest.h>
#include <optional>

namespace wp {
namespace {

struct CameraRig {
    Runtime runtime;
    Knobs knobs;
    // Optional so that the constructor body can set the knobs first; plain members would be built
    // before it ran. The cameras get the address of the permissions, so they come last and are
    // destroyed first.
    std::optional<ScriptedPermissions> permissions;
    std::optional<ScriptedCameras> cameras;

    explicit CameraRig(std::initializer_list<std::pair<const char*, nlohmann::json>> settings = {})
    {
        Log::SetConsoleEnabled(false);
        // Set before the loop so that a test's own settings can override it, as the denied case
        // does.
        knobs.Set("camera.permission", "granted");
        for (auto& [key, value] : settings)
            knobs.Set(key, value);
        permissions.emplace(runtime, knobs);
        cameras.emplace(runtime.GetTime(), knobs, &*permissions);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runtime.Step(1.0 / 60);
    }
};

TEST(ScriptedCameras, DevicesFollowTheKnob)
{
    CameraRig rig;
    auto devices = rig.cameras->Devices();
    ASSERT_EQ(devices.size(), 2u) << "a phone with a back and a front camera by default";
    EXPECT_FALSE(devices[0].isFrontFacing);
    EXPECT_TRUE(devices[1].isFrontFacing);

    rig.knobs.Set("camera.devices", nlohmann::json::array());
    EXPECT_TRUE(rig.cameras->Devices().empty());
    rig.knobs.Set("camera.devices", { "Selfie Front", "Wide" });
    devices = rig.cameras->Devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "Selfie Front");
    EXPECT_TRUE(devices[0].isFrontFacing);
}

TEST(ScriptedCameras, OpensAtTheNearestOfferedSize)
{
    struct Case {
        CameraRequest request;
        CameraSize expected;
    };
    // The longer side is matched as the width, so 1080x1920 opens at 1920x1080. Requests outside
    // the offered range get its nearest end. 800x600 opens at 640x480, which is 160 and 120 away,
    // against 480 and 120 for 1280x720.
    const std::vector<Case> cases = {
        { { 1280, 720, 30 }, { 1280, 720 } },
        { { 1080, 1920, 30 }, { 1920, 1080 } }, // portrait request, landscape sensor
        { { 320, 240, 30 }, { 640, 480 } },
        { { 4000, 3000, 30 }, { 1920, 1080 } },
        { { 800, 600, 30 }, { 640, 480 } },
        { { 0, 0, 30 }, { 640, 480 } }, // nonsense never fails
    };
    CameraRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.request.width) + "x" + std::to_string(c.request.height));
        auto picture = rig.cameras->Open("Back Camera", c.request);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Width(), c.expected.width);
        EXPECT_EQ(picture->Height(), c.expected.height);
        EXPECT_TRUE(picture->IsPlaying());
    }
}

TEST(ScriptedCameras, OpenFailsWithAnErrorNamingTheDevice)
{
    struct Case {
        const char* device;
        const char* permission;
        const char* line;
    };
    const std::vector<Case> cases = {
        { "Periscope", "granted", "Camera \"Periscope\" cannot be opened: no such device" },
        { "Back Camera", "denied", "Camera \"Back Camera\" cannot be opened: no camera permission" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CameraRig rig { { "camera.permission", c.permission } };
        auto mark = Log::Next();
        EXPECT_EQ(rig.cameras->Open(c.device), nullptr);
        EXPECT_TRUE(Log::Contains(c.line, mark));
    }
}

TEST(ScriptedCameras, RotationAndMirroringAreReportedLive)
{
    CameraRig rig { { "camera.rotation", 90 }, { "camera.mirrored", true } };
    auto picture = rig.cameras->Open("Front Camera");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->RotationAngle(), 90);
    EXPECT_TRUE(picture->IsVerticallyMirrored());
    rig.knobs.Set("camera.rotation", -90);
    rig.knobs.Set("camera.mirrored", false);
    // Negative angles come back as their positive equal: -90 + 360 = 270.
    EXPECT_EQ(picture->RotationAngle(), 270);
    EXPECT_FALSE(picture->IsVerticallyMirrored());
}

TEST(ScriptedCameras, PicturesAdvanceWithRealTimeAndStopFreezesThem)
{
    CameraRig rig;
    auto picture = rig.cameras->Open("Back Camera", { 640, 480, 30 });
    ASSERT_TRUE(picture);
    auto* synthetic = static_cast<SyntheticCameraPicture*>(picture.get());
    uint64_t first = picture->Version();
    EXPECT_EQ(synthetic->PictureNumber(), 0);
    // A frame is 1/60 s and a picture lasts 1/30 s, so the second step completes picture 1. With
    // the 58 further on, 60 steps make one second and picture 30.
    rig.Frames(1);
    EXPECT_EQ(picture->Version(), first) << "half a picture's time later: the same picture";
    rig.Frames(1);
    EXPECT_NE(picture->Version(), first);
    EXPECT_EQ(synthetic->PictureNumber(), 1);
    rig.Frames(58);
    // Called to bring the picture up to date before its number is read; the returned value is not
    // needed.
    picture->Version();
    EXPECT_EQ(synthetic->PictureNumber(), 30) << "30 pictures in a second";
    EXPECT_EQ(picture->FramesPerSecond(), 30);

    picture->Stop();
    uint64_t stopped = picture->Version();
    rig.Frames(10);
    EXPECT_EQ(picture->Version(), stopped);
    EXPECT_FALSE(picture->IsPlaying());
    EXPECT_FALSE(picture->Failed());
    EXPECT_NE(picture->Pixels(), nullptr) << "the last picture stays readable";
}

TEST(ScriptedCameras, SamePictureNumberGivesTheSamePixels)
{
    CameraRig a, b;
    auto one = a.cameras->Open("Back Camera", { 640, 480, 30 });
    a.Frames(20);
    // These 7 frames pass before b opens its camera, so the runtimes differ while both pictures
    // are 20 frames old, which is picture 10. Equal pixels show that the content follows the
    // picture's own age.
    b.Frames(7);
    auto two = b.cameras->Open("Back Camera", { 640, 480, 30 });
    b.Frames(20);
    one->Version();
    two->Version();
    size_t bytes = size_t(one->Width()) * one->Height() * 4;
    EXPECT_EQ(std::vector<uint8_t>(one->Pixels(), one->Pixels() + bytes), std::vector<uint8_t>(two->Pixels(), two->Pixels() + bytes));
    a.Frames(2);
    one->Version();
    EXPECT_NE(std::vector<uint8_t>(one->Pixels(), one->Pixels() + bytes), std::vector<uint8_t>(two->Pixels(), two->Pixels() + bytes))
        << "the next picture differs";
}

TEST(ScriptedCameras, UnpluggedDeviceFailsOnceWithAnErrorLine)
{
    CameraRig rig;
    auto picture = rig.cameras->Open("Front Camera");
    ASSERT_TRUE(picture);
    auto mark = Log::Next();
    rig.knobs.Set("camera.devices", { "Back Camera" });
    // Version is not called before the checks, so stepping frames alone has to notice the loss.
    // The later Version call must not log it again.
    rig.Frames(3);
    EXPECT_FALSE(picture->IsPlaying()) << "noticed without drawing";
    EXPECT_TRUE(picture->Failed());
    picture->Version();
    int lines = 0;
    for (auto& line : Log::Since(mark))
        lines += line.text == "Camera \"Front Camera\" stopped sending pictures: the device is gone";
    EXPECT_EQ(lines, 1);
}

} // namespace
} // namespace wp
