/*
 * Checks which cameras and which camera permission the app reports in its "state" reply. In a
 * window they come from the VirtualCamera setting, given at the start, so each value needs a new
 * process; headless they come from knobs that can also change while the app runs.
 */
#include "tests/support/AppProcess.h"

#include <gtest/gtest.h>

namespace {

using wp::test::AppProcess;
using json = nlohmann::json;

// The desktop without a camera (this machine has none) gets the virtual camera, as the
// VirtualCamera setting says, and the camera permission with it.
TEST(CameraWindow, TheVirtualCameraStandsInForAMissingCamera)
{
    // The expected lists hold only without a real camera, which Linux shows as /dev/video0.
    // Without a /dev folder there is no way to tell, so the test is skipped there too.
    if (!std::filesystem::is_directory("/dev") || std::filesystem::exists("/dev/video0"))
        GTEST_SKIP() << "this machine has a camera";
    struct Case {
        const char* setting;
        json cameras;
        bool permission;
    };
    for (const Case& c : { Case { "auto", json::array({ "Virtual camera" }), true }, Case { "on", json::array({ "Virtual camera" }), true },
             Case { "off", json::array(), false } }) {
        SCOPED_TRACE(c.setting);
        AppProcess app({ "--set", std::string("VirtualCamera=") + c.setting }, {}, AppProcess::Backend::Window);
        json state = app.Send({ { "cmd", "state" } });
        ASSERT_TRUE(state["ok"].get<bool>()) << state.dump();
        EXPECT_EQ(state["cameras"], c.cameras);
        EXPECT_EQ(state["camera_permission"], c.permission);
        EXPECT_EQ(app.Quit(), 0);
    }
}

TEST(CameraWindow, ABadVirtualCameraSettingIsRefused)
{
    // No command is sent: the refusal shows in the exit code, which must not be 0.
    AppProcess app({ "--set", "VirtualCamera=sometimes" }, {}, AppProcess::Backend::Window);
    EXPECT_NE(app.CloseInput(), 0);
}

// Headless, the scripted phone's cameras and permission follow the knobs.
TEST(CameraHeadless, DevicesAndPermissionFollowTheKnobs)
{
    AppProcess app({ "--knob", "camera.devices=[\"Selfie\"]", "--knob", "camera.permission=granted" });
    json state = app.Send({ { "cmd", "state" } });
    EXPECT_EQ(state["cameras"], json::array({ "Selfie" }));
    EXPECT_EQ(state["camera_permission"], true);
    app.Send({ { "cmd", "set" }, { "key", "camera.permission" }, { "value", "denied" } });
    app.Send({ { "cmd", "set" }, { "key", "camera.devices" }, { "value", json::array() } });
    // No frame is run after the two changes, so the new values must show in the very next reply.
    state = app.Send({ { "cmd", "state" } });
    EXPECT_EQ(state["cameras"], json::array());
    EXPECT_EQ(state["camera_permission"], false);
}

} // namespace
