/*
 * Checks how camera requests are counted, limited and reset, with a scripted phone giving the
 * answers. A request raises the stored deny count before the dialog is answered, and two refusals
 * use up the allowance. Seeing the permission granted, by a request, a late answer or a plain
 * check, puts the count back to 0. The tests read the count from the preferences file and follow
 * the static resume flag that a request sets when it opens the dialog.
 */
#include "app/call/PermissionManager.h"

#include "app/ads/AppOpenAdManager.h"
#include "engine/core/Preferences.h"
#include "tests/app/call/CallTestRig.h"

#include <gtest/gtest.h>

namespace {

using calltest::PhoneRig;

// The resume flag is static and outlives a rig, so it is cleared on both sides of a test to keep
// one test's request from reaching the next.
class PermissionManagerTest : public ::testing::Test {
protected:
    void SetUp() override { AppOpenAdManager::ResumeFromAds = false; }
    void TearDown() override { AppOpenAdManager::ResumeFromAds = false; }

    PermissionManager* Manager(PhoneRig& rig) { return rig.rt.CreateObject("PermissionManager")->AddComponent<PermissionManager>(); }

    // What a second run would read: the preferences file on disk.
    static int StoredCount(PhoneRig& rig)
    {
        // A fresh Preferences object sees only what was written to disk, so a count that was
        // changed in memory but not saved fails the test.
        wp::Preferences reread;
        reread.Open(rig.dir.path / "prefs.json");
        return reread.GetInt(PermissionManager::CameraDenyCountKey, 0);
    }
};

TEST_F(PermissionManagerTest, RefusedTwiceThenOnlyLogsPermanentDenial)
{
    PhoneRig rig { { "camera.answer", "deny" }, { "camera.answer_delay", 0.5 } };
    auto* manager = Manager(rig);
    EXPECT_TRUE(manager->StillCanRequest());
    for (int expected : { 1, 2 }) {
        auto mark = wp::Log::Next();
        manager->RequestCameraPermission();
        EXPECT_TRUE(wp::Log::Contains("==== SET AOA", mark));
        EXPECT_TRUE(AppOpenAdManager::ResumeFromAds) << "set before the dialog";
        EXPECT_EQ(StoredCount(rig), expected) << "saved at once, before the answer";
        rig.Seconds(1);
        EXPECT_FALSE(manager->HasPermissionCamera());
        // Cleared by hand so that the next round proves its own request set the flag, and so that
        // the third request can be seen to leave it alone.
        AppOpenAdManager::ResumeFromAds = false;
    }
    EXPECT_EQ(rig.Dialogs(), 2u);
    EXPECT_FALSE(manager->StillCanRequest());

    auto mark = wp::Log::Next();
    manager->RequestCameraPermission();
    EXPECT_TRUE(wp::Log::Contains("permission camera permanently denied, go to setting to change", mark));
    EXPECT_FALSE(wp::Log::Contains("==== SET AOA", mark));
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    EXPECT_EQ(StoredCount(rig), 2);
    rig.Seconds(1);
    EXPECT_EQ(rig.Dialogs(), 2u);
}

TEST_F(PermissionManagerTest, GrantedPathLogsResetsAndLeavesTheFlagAlone)
{
    PhoneRig rig { { "camera.permission", "granted" } };
    // Starts at the limit of two: the granted path has to bring the stored count from 2 to 0
    // without a dialog.
    rig.rt.Prefs().SetInt(PermissionManager::CameraDenyCountKey, 2);
    auto* manager = Manager(rig);
    AppOpenAdManager::ResumeFromAds = true; // an ad took the user out meanwhile
    auto mark = wp::Log::Next();
    manager->RequestCameraPermission();
    EXPECT_TRUE(wp::Log::Contains("permission camera granted", mark));
    EXPECT_EQ(StoredCount(rig), 0);
    rig.Seconds(6);
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds) << "a check that set nothing clears nothing";
    AppOpenAdManager::ResumeFromAds = false;
    manager->RequestCameraPermission();
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    EXPECT_EQ(rig.Dialogs(), 0u);
}

TEST_F(PermissionManagerTest, LateAllowIsSeenByTheNextCheckAndResetsTheCount)
{
    PhoneRig rig { { "camera.answer", "allow" }, { "camera.answer_delay", 3.0 } };
    auto* manager = Manager(rig);
    manager->RequestCameraPermission();
    EXPECT_FALSE(manager->HasPermissionCamera()) << "the dialog is still open";
    EXPECT_EQ(StoredCount(rig), 1);
    rig.Seconds(2.9);
    EXPECT_FALSE(manager->HasPermissionCamera());
    // 2.9 s plus 0.2 s is 3.1 s, just past the scripted answer at 3.0 s.
    rig.Seconds(0.2);
    // The count is read before HasPermissionCamera is called, because that check resets it too and
    // would hide whether the answer had done so.
    EXPECT_EQ(StoredCount(rig), 0) << "reset when the answer grants it";
    EXPECT_TRUE(manager->HasPermissionCamera());
    EXPECT_TRUE(manager->StillCanRequest());
}

TEST_F(PermissionManagerTest, GrantedInTheSettingsPageStartsTheCountAgain)
{
    PhoneRig rig { { "camera.answer", "deny" }, { "camera.answer_delay", 0.1 } };
    auto* manager = Manager(rig);
    manager->RequestCameraPermission();
    rig.Seconds(0.5);
    manager->RequestCameraPermission();
    rig.Seconds(0.5);
    EXPECT_FALSE(manager->StillCanRequest());

    manager->OpenAppSettings();
    auto opens = rig.rt.Events().OfKind("open");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0]["target"], "app_settings");
    // Changes the permission with no dialog and no answer, as a user would in the settings page.
    // The next line's check is therefore what notices the grant and resets the count, so it must
    // come before the stored count is read.
    rig.knobs.Set("camera.permission", "granted");
    EXPECT_TRUE(manager->HasPermissionCamera());
    EXPECT_EQ(StoredCount(rig), 0) << "seen granted: reset and saved";
    EXPECT_TRUE(manager->StillCanRequest());
}

} // namespace
