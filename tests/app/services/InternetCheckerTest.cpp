/*
 * Tests connection polling and the device helpers. The first test steps a checker through
 * simulated frames, flips a knob behind the reachability service and collects each change the
 * checker raises. The identifier tests reopen a prefs.json with a new runtime, because what counts
 * is what survives a restart. The last one uses the static AppOpenAdManager::ResumeFromAds, which
 * outlives its runtime, so it sets the flag before and after its own check.
 */
#include "app/services/DeviceInfo.h"
#include "app/services/InternetChecker.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/KnobReachability.h"
#include "engine/platform/Knobs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using wp::test::TempDir;

TEST(InternetChecker, RaisesOnlyChangesOncePerSecondOfRealTime)
{
    wp::Log::SetConsoleEnabled(false);
    wp::Runtime rt;
    auto knobs = std::make_shared<wp::Knobs>();
    rt.GetServices().Provide<wp::Reachability>(std::make_shared<wp::KnobReachability>(*knobs));
    auto* checker = rt.CreateObject("InternetChecker")->AddComponent<InternetChecker>();
    std::vector<bool> changes;
    auto listening = checker->OnStatusChanged.AddListener([&](bool online) { changes.push_back(online); });
    rt.SetTimeScale(0); // the check runs on real time
    // Checks come about one second apart, the first within the opening 0.1 s. The runs end at 0.1,
    // 2.2, 2.7 and 3.3 s, so a connection lost at 2.2 s is still unseen at 2.7 s and is reported
    // by the check near 3 s.
    auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            rt.Step(1.0 / 60);
    };
    run(0.1);
    EXPECT_EQ(changes, (std::vector<bool> { true })) << "the flag starts false";
    knobs->Set("internet", 1);
    run(2.1);
    EXPECT_EQ(changes, (std::vector<bool> { true })) << "carrier data is still a connection";
    knobs->Set("internet", 0);
    run(0.5);
    EXPECT_TRUE(checker->InternetStatus()) << "noticed at the next check, not before";
    run(0.6);
    EXPECT_EQ(changes, (std::vector<bool> { true, false }));
    checker->SetInternetStatus(false);
    EXPECT_EQ(changes.size(), 2u) << "the same value twice raises nothing";
}

class ChangingDevice : public wp::DeviceInfo {
public:
    explicit ChangingDevice(std::string id) : id(std::move(id)) { }
    std::string DeviceUniqueIdentifier() override { return id; }
    std::string id;
};

TEST(DeviceInfo, TheFirstIdentifierIsKeptAcrossRunsEvenWhenThePlatformsChanges)
{
    wp::Log::SetConsoleEnabled(false);
    TempDir dir;
    struct Run {
        std::string device;
        std::string expected;
    };
    // Both passes share dir, and rt is destroyed between them, so the second is a restart that
    // finds the stored device-one and ignores device-two.
    for (auto [device, expected] : { Run { "device-one", "device-one" }, Run { "device-two", "device-one" } }) {
        wp::Runtime rt;
        rt.Prefs().Open(dir.path / "prefs.json");
        rt.GetServices().Provide<wp::DeviceInfo>(std::make_shared<ChangingDevice>(device));
        EXPECT_EQ(::DeviceInfo::GetUDID(rt), expected);
    }
}

TEST(DeviceInfo, APlatformWithoutAnIdentifierGetsARandomOneThatIsSaved)
{
    wp::Log::SetConsoleEnabled(false);
    TempDir dir;
    std::string first;
    for (const char* placeholder : { "", "00000000-0000-0000-0000-000000000000" }) {
        SCOPED_TRACE(placeholder);
        // Each pass needs its own folder; otherwise the second would read back the id saved by the
        // first.
        TempDir run;
        wp::Runtime rt;
        rt.Prefs().Open(run.path / "prefs.json");
        rt.GetServices().Provide<wp::DeviceInfo>(std::make_shared<ChangingDevice>(placeholder));
        std::string id = ::DeviceInfo::GetUDID(rt);
        EXPECT_EQ(id.size(), 32u);
        // rt is still alive here, so the file can hold the id only if GetUDID wrote it.
        wp::Runtime reread;
        reread.Prefs().Open(run.path / "prefs.json");
        EXPECT_EQ(reread.Prefs().GetString("didu"), id) << "saved at once, not only at quit";
    }
}

} // namespace

#include "app/ads/AppOpenAdManager.h"
#include "engine/platform/EventOpener.h"

namespace {

TEST(DeviceInfo, WifiSettingsCountAsATripToTheSystemSoNoAppOpenAdGreetsTheReturn)
{
    wp::Log::SetConsoleEnabled(false);
    wp::Runtime rt;
    rt.GetServices().Provide<wp::SystemOpener>(std::make_shared<wp::EventOpener>(rt.Events()));
    AppOpenAdManager::ResumeFromAds = false;
    ::DeviceInfo::OpenDeviceWifiSetting(rt);
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds);
    auto opened = rt.Events().OfKind("open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["target"], "wifi_settings");
    AppOpenAdManager::ResumeFromAds = false;
}

} // namespace
