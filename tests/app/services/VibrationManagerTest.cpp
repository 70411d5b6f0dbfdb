/*
 * Tests the two places the vibration switch can live: the saved user record, used by default, and
 * an integer preference once IsPreferencesSave is set. Each run gets its own temporary directory,
 * so no stored value carries over. The switch is judged by the haptic events recorded, the user
 * record or the preferences.
 */
#include "app/shell/VibrationManager.h"

#include "tests/app/services/ServicesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace servicestest;

TEST(VibrationManager, HapticsFollowTheUserRecordSwitch)
{
    TempDir dir;
    ServicesRun run(dir.path);
    auto* vibration = run.rt.CreateObject("VibrationManager")->AddComponent<VibrationManager>();

    EXPECT_TRUE(vibration->IsVibrationOn()) << "a new user's switch is on";
    vibration->Haptic(EHapticType::LightImpact);
    vibration->Haptic(EHapticType::None);
    EXPECT_EQ(run.HapticTypes(), (std::vector<std::string> { "LightImpact", "None" }));

    vibration->SetIsVibrationOn(false);
    EXPECT_FALSE(run.user->UserSaveData().IsVibrationOn);
    EXPECT_TRUE(run.rt.Prefs().HasKey("UserData")) << "the user record is saved at once";
    // Next() marks where new events begin, so the query below leaves out the two haptics recorded
    // above.
    const int64_t mark = run.rt.Events().Next();
    vibration->Haptic(EHapticType::HeavyImpact);
    EXPECT_TRUE(run.HapticTypes(mark).empty());
    EXPECT_FALSE(run.rt.Prefs().HasKey(VibrationManager::SaveKey())) << "the preference is not the store";
}

TEST(VibrationManager, PreferenceModeCountsOnlyOneAsOn)
{
    // nullopt leaves the key unset, which reads as on. Of the stored values just 1 is on: 2 and -1
    // are nonzero yet off, so a plain truth test would fail here.
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    const std::vector<Case> cases = { { std::nullopt, true }, { 1, true }, { 0, false }, { 2, false }, { -1, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        TempDir dir;
        ServicesRun run(dir.path);
        run.user->SetVibration(!c.on); // the user record says the opposite and must not matter
        if (c.stored)
            run.rt.Prefs().SetInt("VibrationManager", *c.stored);
        auto* vibration = run.rt.CreateObject("VibrationManager")->AddComponent<VibrationManager>();
        vibration->IsPreferencesSave = true;

        EXPECT_EQ(vibration->IsVibrationOn(), c.on);
        vibration->Haptic(EHapticType::Selection);
        EXPECT_EQ(run.HapticTypes().size(), c.on ? 1u : 0u);
    }
}

TEST(VibrationManager, PreferenceModeStoresOneOrZeroOnDisk)
{
    TempDir dir;
    ServicesRun run(dir.path);
    auto* vibration = run.rt.CreateObject("VibrationManager")->AddComponent<VibrationManager>();
    vibration->IsPreferencesSave = true;
    vibration->SetIsVibrationOn(false);
    // A second Preferences object reads the file itself, not the values held by the runtime. The
    // default of -1 tells a missing key from a stored 0.
    wp::Preferences onDisk;
    onDisk.Open(dir.path / "prefs.json");
    EXPECT_EQ(onDisk.GetInt("VibrationManager", -1), 0);
    vibration->SetIsVibrationOn(true);
    onDisk.Open(dir.path / "prefs.json");
    EXPECT_EQ(onDisk.GetInt("VibrationManager", -1), 1);
    EXPECT_TRUE(run.user->UserSaveData().IsVibrationOn);
}

} // namespace
