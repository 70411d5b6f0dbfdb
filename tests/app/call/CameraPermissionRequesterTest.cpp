/*
 * Checks that a camera permission request shows at most one dialog, keeps watching for the grant
 * and then calls back once with true. The tests need a PermissionManager in the runtime before the
 * request, and change the phone's answer through knobs.
 */
#include "app/call/CameraPermissionRequester.h"

#include "app/call/PermissionManager.h"
#include "tests/app/call/CallTestRig.h"

#include <gtest/gtest.h>

namespace {

using calltest::PhoneRig;

TEST(CameraPermissionRequester, AsksOnceThenCallsBackWhenGrantedAndRemovesItself)
{
    PhoneRig rig { { "camera.answer", "none" } };
    rig.rt.CreateObject("PermissionManager")->AddComponent<PermissionManager>();
    std::vector<bool> answers;
    CameraPermissionRequester::RequestPermission([&](bool granted) { answers.push_back(granted); });
    // Searches the root objects of the loaded scenes, so the test can see the request's own object
    // appear and later go away.
    auto holder = [&] {
        for (auto* scene : rig.rt.LoadedScenes())
            for (auto& root : scene->Roots())
                if (root->Name() == "CameraPermissionHandler")
                    return true;
        return false;
    };
    EXPECT_TRUE(holder());
    rig.Seconds(5);
    EXPECT_EQ(rig.Dialogs(), 1u) << "asked once, then only watched";
    EXPECT_TRUE(answers.empty()) << "never called back with false";

    rig.knobs.Set("camera.permission", "granted"); // granted in the settings page
    rig.Seconds(0.1);
    EXPECT_EQ(answers, std::vector<bool> { true });
    EXPECT_FALSE(holder());
    // A further second of frames would expose a second callback.
    rig.Seconds(1);
    EXPECT_EQ(answers.size(), 1u);
}

TEST(CameraPermissionRequester, AlreadyGrantedAsksNothing)
{
    PhoneRig rig { { "camera.permission", "granted" } };
    rig.rt.CreateObject("PermissionManager")->AddComponent<PermissionManager>();
    int calls = 0;
    // The permission is already there, so the callback comes without a dialog.
    CameraPermissionRequester::RequestPermission([&](bool) { ++calls; });
    rig.Seconds(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rig.Dialogs(), 0u);
}

} // namespace
