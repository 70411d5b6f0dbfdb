/*
 * Checks a simulated phone's camera permission, whose state, answer and delay come from knobs. A
 * request either opens a dialog, noted in the event log, or is answered on the next frame, so the
 * tests step frames before looking for an answer. Setting the permission knob acts as the settings
 * page: it settles an open dialog at once and, by granting, lifts the block left by repeated
 * refusals.
 */
#include "engine/platform/ScriptedPermissions.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Knobs.h"

#include <gtest/gtest.h>
#include <optional>

namespace wp {
namespace {

// A runtime stepped at 60 fps and the scripted phone's permission over its knobs.
struct PermissionRig {
    Runtime runtime;
    Knobs knobs;
    // Built after the settings are applied, so it starts from the state the test asked for.
    std::optional<ScriptedPermissions> permissions;

    explicit PermissionRig(std::initializer_list<std::pair<const char*, nlohmann::json>> settings = {})
    {
        Log::SetConsoleEnabled(false);
        for (auto& [key, value] : settings)
            knobs.Set(key, value);
        permissions.emplace(runtime, knobs);
    }
    void Seconds(double seconds)
    {
        // The cast cuts off the fraction, so 0.5 is added to round to the nearest frame; a product
        // just under 114 still gives 114 steps.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i)
            runtime.Step(1.0 / 60);
    }
    // Counts the dialogs opened so far, not those open now, as it reads the event log.
    size_t Dialogs() { return runtime.Events().OfKind("permission_dialog").size(); }
};

TEST(ScriptedPermissions, DialogAnswersAfterTheDelayAsTheKnobsSay)
{
    struct Case {
        const char* answer;
        bool granted;
    };
    for (const Case& c : { Case { "allow", true }, Case { "deny", false } }) {
        SCOPED_TRACE(c.answer);
        PermissionRig rig { { "camera.answer", c.answer }, { "camera.answer_delay", 2.0 } };
        std::vector<bool> answers;
        EXPECT_TRUE(rig.permissions->RequestShowsDialog());
        rig.permissions->RequestCameraPermission([&](bool granted) { answers.push_back(granted); });
        ASSERT_EQ(rig.Dialogs(), 1u);
        EXPECT_EQ(rig.runtime.Events().OfKind("permission_dialog")[0]["permission"], "camera");
        // 114 frames stay short of the 2.0 s delay and 12 more reach 2.1 s, leaving a margin on
        // both sides for rounding in the summed steps.
        rig.Seconds(1.9);
        EXPECT_TRUE(answers.empty()) << "the user is still reading the dialog";
        EXPECT_TRUE(rig.permissions->IsDialogOpen());
        rig.Seconds(0.2);
        EXPECT_EQ(answers, std::vector<bool> { c.granted });
        EXPECT_EQ(rig.permissions->HasCameraPermission(), c.granted);
        EXPECT_FALSE(rig.permissions->IsDialogOpen());
    }
}

TEST(ScriptedPermissions, SystemStopsAskingAfterTwoRefusals)
{
    PermissionRig rig { { "camera.answer", "deny" }, { "camera.answer_delay", 0.1 } };
    std::vector<bool> answers;
    auto record = [&](bool granted) { answers.push_back(granted); };
    for (int i = 0; i < 2; ++i) {
        rig.permissions->RequestCameraPermission(record);
        rig.Seconds(0.2);
    }
    EXPECT_EQ(rig.Dialogs(), 2u);
    EXPECT_FALSE(rig.permissions->RequestShowsDialog());
    // No dialog opens for the third request, but its caller still hears false a frame later.
    rig.permissions->RequestCameraPermission(record);
    rig.Seconds(1.0 / 60);
    EXPECT_EQ(rig.Dialogs(), 2u) << "don't ask again: no third dialog";
    EXPECT_EQ(answers, (std::vector<bool> { false, false, false }));

    // Granted in the settings page: asking works again afterwards.
    rig.knobs.Set("camera.permission", "granted");
    EXPECT_TRUE(rig.permissions->HasCameraPermission());
    rig.knobs.Set("camera.permission", "denied");
    EXPECT_TRUE(rig.permissions->RequestShowsDialog());
}

TEST(ScriptedPermissions, GrantedAnswersNextFrameWithoutDialog)
{
    PermissionRig rig { { "camera.permission", "granted" } };
    bool answered = false;
    EXPECT_FALSE(rig.permissions->RequestShowsDialog());
    rig.permissions->RequestCameraPermission([&](bool granted) { answered = granted; });
    EXPECT_FALSE(answered) << "never inside the caller's call";
    rig.Seconds(1.0 / 60);
    EXPECT_TRUE(answered);
    EXPECT_EQ(rig.Dialogs(), 0u);
}

TEST(ScriptedPermissions, DialogLeftOpenAnswersNobodyAndCollectsLaterRequests)
{
    PermissionRig rig { { "camera.answer", "none" } };
    int answers = 0;
    rig.permissions->RequestCameraPermission([&](bool) { ++answers; });
    rig.permissions->RequestCameraPermission([&](bool) { ++answers; });
    rig.Seconds(30);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(rig.Dialogs(), 1u) << "one dialog for both requests";
    EXPECT_TRUE(rig.permissions->IsDialogOpen());
    EXPECT_FALSE(rig.permissions->HasCameraPermission());

    rig.knobs.Set("camera.permission", "granted"); // granted meanwhile in the settings page
    // No frame is stepped in between: the knob change itself runs both waiting callbacks.
    EXPECT_EQ(answers, 2) << "the open dialog is settled for both";
    EXPECT_FALSE(rig.permissions->IsDialogOpen());
}

TEST(ScriptedPermissions, AnswerDelayIsRealTime)
{
    PermissionRig rig { { "camera.answer_delay", 1.0 } };
    // Game time stands still at scale 0, while 66 steps of 1/60 s still make 1.1 s of real time.
    // The answer knob is left unset, so this also relies on the default being to allow.
    rig.runtime.SetTimeScale(0);
    bool granted = false;
    rig.permissions->RequestCameraPermission([&](bool g) { granted = g; });
    rig.Seconds(1.1);
    EXPECT_TRUE(granted) << "a paused game does not stop the user's finger";
}

} // namespace
} // namespace wp
