/*
 * Drives an Animator through a Runtime in fixed 1/60 s steps and reads the resulting pose from one
 * arm's transform. The fixture builds a small object tree with a known rest pose and three states;
 * a test then fires triggers, steps the clock and compares the arm with its rest pose plus the
 * swing due at that moment. Warnings are read back from the log's history, so they can be counted
 * while console output is off.
 */
#include "engine/render/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace wp;

namespace {

constexpr double kFrame = 1.0 / 60;

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::SetConsoleEnabled(false);
        model = rt.CreateObject("Woodknocker");
        arm = rt.CreateObject("Arm", rt.CreateObject("Body", model));
        // The rest pose is non-zero and set before the animator exists, so a track that replaced
        // the pose instead of adding to it would miss the expected 10 + 30.
        arm->GetTransform().localEulerAngles = { 0, 0, 10 };
        arm->GetTransform().localPosition = { 0.3f, 0.6f, 0 };
        animator = model->AddComponent<Animator>();
        auto track = [](AnimatedProperty property, Vec3 amplitude, float frequency, Vec3 offset = {}) {
            return AnimationTrack { .part = "Body/Arm", .property = property, .amplitude = amplitude, .frequency = frequency, .offset = offset };
        };
        AnimationState idle { .name = "Idle", .tracks = { track(AnimatedProperty::Rotation, { 0, 0, 5 }, 0.5f) }, .blendSeconds = 0 };
        AnimationState dance { .name = "Dance",
            .tracks = { track(AnimatedProperty::Rotation, { 0, 0, 30 }, 1), track(AnimatedProperty::Position, {}, 1, { 0, 0.1f, 0 }) },
            .blendSeconds = 0 };
        // Zero amplitude with a -90 offset holds a constant angle, so an x between 0 and -90 shows
        // the 0.1 s blend at work.
        AnimationState attack { .name = "Attack", .tracks = { track(AnimatedProperty::Rotation, {}, 1, { -90, 0, 0 }) }, .duration = 0.5f,
            .blendSeconds = 0.1f };
        // Order matters: the first state added is the one the animator starts in and falls back
        // to.
        animator->AddState(idle);
        animator->AddState(dance);
        animator->AddState(attack);
    }

    void Run(double seconds)
    {
        // The division may land just off a whole number; rounding keeps the step that truncation
        // could lose, as in 0.25 s = 15 steps.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i)
            rt.Step(kFrame);
    }

    Runtime rt;
    Object* model {};
    Object* arm {};
    Animator* animator {};
};

} // namespace

TEST_F(AnimatorTest, StatesSwingPartsAroundTheirRestPose)
{
    EXPECT_EQ(animator->CurrentState(), "Idle");
    animator->SetTrigger("Dance");
    Run(0.25); // a quarter cycle at 1 Hz: the swing's peak
    EXPECT_EQ(animator->CurrentState(), "Dance");
    EXPECT_NEAR(arm->GetTransform().localEulerAngles.z, 10 + 30, 0.5f);
    EXPECT_NEAR(arm->GetTransform().localPosition.y, 0.7f, 1e-4f) << "offset held while dancing";
    Run(0.5);
    EXPECT_NEAR(arm->GetTransform().localEulerAngles.z, 10 - 30, 0.5f);

    animator->SetTrigger("Idle");
    Run(0.5); // half a cycle at 0.5 Hz
    // Counted from entering Idle, 0.5 s at 0.5 Hz is 0.25 of a cycle, where the sine is +1.
    EXPECT_NEAR(arm->GetTransform().localEulerAngles.z, 10 + 5, 0.5f);
    EXPECT_NEAR(arm->GetTransform().localPosition.y, 0.6f, 1e-4f) << "what idle leaves alone is back at rest";
}

TEST_F(AnimatorTest, OneShotStateReturnsAfterItsDurationWithACrossFade)
{
    animator->SetTrigger("Dance");
    Run(0.25);
    animator->SetTrigger("Attack");
    rt.Step(kFrame);
    float x = arm->GetTransform().localEulerAngles.x;
    EXPECT_LT(x, 0);
    EXPECT_GT(x, -90) << "fading in, not jumping";
    Run(0.2);
    EXPECT_NEAR(arm->GetTransform().localEulerAngles.x, -90, 1e-3f);
    // By now 1 + 12 + 21 steps have run, about 0.57 s, which is past the 0.5 s duration.
    Run(0.35);
    EXPECT_EQ(animator->CurrentState(), "Idle") << "a state with no next goes back to the first";
}

TEST_F(AnimatorTest, TriggersAreCountedAndUnknownOnesChangeNothing)
{
    int64_t since = Log::Next();
    animator->SetTrigger("Run");
    animator->SetTrigger("Run");
    EXPECT_EQ(animator->CurrentState(), "Idle");
    // A trigger without a state is still counted each time, while its warning is logged once.
    EXPECT_EQ(animator->TriggerCount("Run"), 2);
    int warnings = 0;
    for (const auto& line : Log::Since(since))
        warnings += line.text == "Animator of Woodknocker has no state Run";
    EXPECT_EQ(warnings, 1);
    animator->SetTrigger("Attack");
    EXPECT_EQ(animator->TriggerCount("Attack"), 1);
    EXPECT_EQ(animator->TriggerCount("Dance"), 0);
}

TEST_F(AnimatorTest, SwitchedOffModelComesBackAtRestInItsFirstState)
{
    animator->SetTrigger("Dance");
    Run(0.25);
    // Switching off restores the rest pose by itself: no step runs before the checks.
    model->SetActive(false);
    EXPECT_NEAR(arm->GetTransform().localEulerAngles.z, 10, 1e-4f);
    EXPECT_NEAR(arm->GetTransform().localPosition.y, 0.6f, 1e-4f);
    model->SetActive(true);
    EXPECT_EQ(animator->CurrentState(), "Idle");
}
