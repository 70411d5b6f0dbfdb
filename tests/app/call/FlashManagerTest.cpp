/*
 * Checks how long the torch stays lit and that it goes off again. Each test builds a PhoneRig with
 * a camera permission, adds a FlashManager, starts pulses with Flash and reads the sequence of
 * switches that the torch recorded. Pulses are measured in unscaled time, and where they overlap,
 * the latest end counts. A pause, a quit or a failed switch-on must not leave the light burning
 * either.
 */
#include "app/call/FlashManager.h"

#include "tests/app/call/CallTestRig.h"

#include <gtest/gtest.h>

namespace {

using calltest::PhoneRig;

FlashManager* Manager(PhoneRig& rig) { return rig.rt.CreateObject("FlashManager")->AddComponent<FlashManager>(); }

// A torch that reports a failure when switched on, though the light may have come on.
class FailingTorch : public wp::EventTorch {
public:
    using wp::EventTorch::EventTorch;
    bool failOn { true };
    int offAttempts { 0 };

protected:
    // Does not call the base class. Switching on fails as long as failOn is set; switching off is
    // counted and succeeds, so a test can see that it was attempted after the failure.
    wp::Expected<void> Drive(bool on) override
    {
        if (!on)
            ++offAttempts;
        if (on && failOn)
            return wp::Unexpected("torch busy");
        return {};
    }
};

TEST(FlashManager, PulseLightsForItsRealTime)
{
    PhoneRig rig { { "camera.permission", "granted" } };
    auto* flash = Manager(rig);
    // At half speed, a pulse counted in game time would last a full second. The checks at 0.45 and
    // 0.55 seconds enclose the real half second.
    rig.rt.SetTimeScale(0.5f);
    rig.Seconds(1.0 / 60);
    flash->Flash(0.5f);
    EXPECT_EQ(rig.TorchSwitches(), std::vector<bool> { true });
    rig.Seconds(0.45);
    EXPECT_EQ(rig.TorchSwitches(), std::vector<bool> { true }) << "still lit";
    rig.Seconds(0.1);
    EXPECT_EQ(rig.TorchSwitches(), (std::vector<bool> { true, false })) << "real time, not the halved game time";
    EXPECT_FALSE(flash->IsLit());
}

TEST(FlashManager, WithoutPermissionOrTorchNothingHappens)
{
    PhoneRig denied;
    auto* flash = Manager(denied);
    auto mark = wp::Log::Next();
    flash->Flash(0.5f);
    denied.Seconds(1);
    EXPECT_TRUE(denied.TorchSwitches().empty());
    EXPECT_TRUE(wp::Log::Since(mark).empty()) << "nothing logged either";

    PhoneRig noTorch { { "camera.permission", "granted" } };
    // The permission is granted here, so the missing torch alone has to prevent the flash.
    noTorch.ProvideTorch(std::make_shared<wp::EventTorch>(noTorch.rt.Events(), false));
    Manager(noTorch)->Flash(0.5f);
    noTorch.Seconds(1);
    EXPECT_TRUE(noTorch.TorchSwitches().empty());
}

TEST(FlashManager, OverlappingPulsesKeepTheLatestSwitchOff)
{
    struct Case {
        const char* name;
        float first, laterAfter, later;
        // Seconds from the first pulse to the expected switch-off, the later of the two ends:
        // max(0.5, 0.3 + 0.5) = 0.8 and max(2.0, 0.5 + 0.5) = 2.0.
        double offAt;
    };
    const std::vector<Case> cases = {
        { "second pulse extends", 0.5f, 0.3, 0.5f, 0.8 },
        { "short pulse inside a long one", 2.0f, 0.5, 0.5f, 2.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneRig rig { { "camera.permission", "granted" } };
        auto* flash = Manager(rig);
        rig.Seconds(1.0 / 60);
        double start = rig.rt.GetTime().unscaledTime;
        flash->Flash(c.first);
        rig.Seconds(c.laterAfter);
        flash->Flash(c.later);
        // Steps one frame at a time to find the moment the light goes off. The limit of five
        // seconds ends the loop if it never does.
        while (flash->IsLit() && rig.rt.GetTime().unscaledTime < start + 5)
            rig.Seconds(1.0 / 60);
        // The switch-off can happen only on a frame, so one and a half frames of difference are
        // allowed.
        EXPECT_NEAR(rig.rt.GetTime().unscaledTime - start, c.offAt, 1.5 / 60);
        EXPECT_EQ(rig.TorchSwitches(), (std::vector<bool> { true, true, false })) << "one switch-off";
    }
}

TEST(FlashManager, FailedSwitchOnIsLoggedAndStillSwitchedOff)
{
    PhoneRig rig { { "camera.permission", "granted" } };
    auto torch = std::make_shared<FailingTorch>(rig.rt.Events());
    // The failing torch replaces the rig's own before the manager is created and the pulse begins.
    rig.ProvideTorch(torch);
    auto* flash = Manager(rig);
    auto mark = wp::Log::Next();
    flash->Flash(0.5f);
    EXPECT_TRUE(wp::Log::Contains("can not turn flashlight on off: torch busy", mark));
    rig.Seconds(0.6);
    EXPECT_EQ(torch->offAttempts, 1) << "a light that came on anyway goes off";
}

TEST(FlashManager, PauseAndQuitSwitchTheTorchOff)
{
    PhoneRig rig { { "camera.permission", "granted" } };
    auto* flash = Manager(rig);
    rig.Seconds(1.0 / 60);
    // Much longer than the steps that follow, so the switch-off seen next comes from the pause and
    // not from the end of the pulse.
    flash->Flash(10);
    rig.rt.Pause(true);
    EXPECT_EQ(rig.TorchSwitches(), (std::vector<bool> { true, false }));
    rig.rt.Pause(false);
    // Runs past the ten seconds of the cancelled pulse. A switch-off still waiting from it would
    // add a third entry.
    rig.Seconds(11);
    EXPECT_EQ(rig.TorchSwitches().size(), 2u) << "nothing left to switch off";

    flash->Flash(10);
    rig.rt.Quit();
    EXPECT_EQ(rig.TorchSwitches(), (std::vector<bool> { true, false, true, false }));
}

} // namespace
