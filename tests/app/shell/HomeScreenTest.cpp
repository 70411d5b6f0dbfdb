/*
 * Drives the home screen with taps and direct handler calls and checks which view shows, which
 * mode the controller holds and how many clicks and haptics were recorded. HomeRun steps one frame
 * so that the controller opens the intro, then hides it and shows the home screen, and the tests
 * go on from there. Buttons that lead to a view the rig does not have are recognised by the log
 * line the request leaves.
 */
#include "app/ads/AppOpenAdManager.h"
#include "app/feed/CannotZezizaPopup.h"
#include "tests/app/shell/ShellTestRig.h"

#include "tests/support/ParamNames.h"

#include <gtest/gtest.h>

using shelltest::ShellRig;

namespace {

// The home screen up, after the intro (GameController opened it on the first frame).
struct HomeRun : ShellRig {
    HomeScreen* home { nullptr };
    explicit HomeRun(bool withRecordManager = true, bool doneVideoCall = false)
        : ShellRig(withRecordManager)
    {
        // Set before the first frame, so the flag is in place when the controller starts and when
        // the home screen is shown.
        user->UserSaveData().IsDoneVideoCall = doneVideoCall;
        Frames(1);
        ui->HidePopup<IntroPopup>();
        home = ui->ShowScreen<HomeScreen>();
        Frames(1);
    }
    wp::Object* Named(const std::string& name) const { return home->GetObject()->FindDescendant(name); }
};

} // namespace

TEST(HomeScreen, WidgetsAreNamedAfterTheirFieldsAndHandlers)
{
    HomeRun run;
    ASSERT_NE(run.home, nullptr);
    EXPECT_EQ(run.home->GetObject()->Name(), "HomeScreen");
    EXPECT_EQ(run.home->_gameController, run.controller);
    for (const char* name : { "_btnSetting", "_arButton", "_goLockZezIza", "_soundBoardButton", "ClickCall", "ClickChat",
             "ClickZezIza" })
        EXPECT_NE(run.Named(name), nullptr) << name;
    // The field and the name must lead to the same object: a field bound to another widget would
    // fail here even though the name exists.
    EXPECT_EQ(run.Named("_arButton"), run.home->_arButton->GetObject());
    EXPECT_EQ(run.Named("_goLockZezIza"), run.home->_goLockZezIza);
}

TEST(HomeScreen, FeedLockAndFeedButtonFollowTheFirstFinishedVideoCall)
{
    HomeRun run;
    EXPECT_TRUE(run.home->_goLockZezIza->ActiveSelf());
    // Clicks and haptics are counted from this mark, so nothing recorded while the screens opened
    // is included.
    const int64_t since = run.rt.Events().Next();
    run.Tap(run.Named("ClickZezIza"));
    auto* locked = run.ui->GetPopup<CannotZezizaPopup>();
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->IsShowing());
    EXPECT_TRUE(run.home->IsShowing());
    EXPECT_EQ(run.Clicks(since), 1);
    EXPECT_EQ(run.Haptics(since), 1);
    run.Seconds(0.5); // the panel pops in
    run.Tap(locked->_btnConfirm.Get());
    EXPECT_FALSE(locked->IsShowing());

    // Back from a finished call, the lock is gone and the button goes for the feed.
    run.user->UserSaveData().IsDoneVideoCall = true;
    run.ui->ShowScreen<HomeScreen>();
    EXPECT_FALSE(run.home->_goLockZezIza->ActiveSelf());
    run.Seconds(0.5);
    const int64_t logs = wp::Log::Next();
    run.Tap(run.Named("ClickZezIza"));
    EXPECT_FALSE(locked->IsShowing());
    EXPECT_FALSE(run.home->IsShowing());
    EXPECT_TRUE(wp::Log::Contains("Invalid screen ZezIzaScreen", logs));
}

struct ButtonCase {
    const char* button;
    const char* missing; // the log line of the feature view that is not built yet
    GameMode mode;
};

// gtest finds this function by its name and signature and prints the parameter through it, so a
// failure shows the button and not the bytes of the struct.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.button; }

class HomeButtons : public ::testing::TestWithParam<ButtonCase> { };

TEST_P(HomeButtons, EachFeatureButtonHidesTheHomeScreenForItsView)
{
    const ButtonCase& c = GetParam();
    HomeRun run;
    const int64_t since = run.rt.Events().Next();
    const int64_t logs = wp::Log::Next();
    run.Tap(run.Named(c.button));
    EXPECT_FALSE(run.home->IsShowing());
    EXPECT_EQ(run.Clicks(since), 1);
    EXPECT_EQ(run.Haptics(since), 1);
    // The log is searched just for the cases that carry a text to look for.
    if (*c.missing) {
        EXPECT_TRUE(wp::Log::Contains(c.missing, logs));
    }
    EXPECT_EQ(run.controller->CurrentMode(), c.mode);

    // Coming back to the home screen ends the running mode. For the sound board this goes from
    // MusicPlayer to None; for call and chat the mode was None all along.
    run.ui->ShowScreen<HomeScreen>();
    EXPECT_EQ(run.controller->CurrentMode(), GameMode::None);
}

INSTANTIATE_TEST_SUITE_P(Home, HomeButtons,
    ::testing::Values(ButtonCase { "ClickCall", "Invalid screen CallScreen", GameMode::None },
        ButtonCase { "ClickChat", "Invalid screen ChatScreen", GameMode::None },
        ButtonCase { "_soundBoardButton", "", GameMode::MusicPlayer }),
    wp::test::PrintedName {});

TEST(HomeScreen, ARPressesWhileAnEntryIsPendingDoNothing)
{
    HomeRun run;
    const int64_t since = run.rt.Events().Next();
    const int64_t logs = wp::Log::Next();
    // The handlers are called directly because a Tap runs two frames, and the entry is answered
    // after one. With taps it would no longer be pending at the second press.
    run.home->OnARButtonClicked();
    EXPECT_TRUE(run.home->_isCheckAr);
    EXPECT_EQ(run.controller->CurrentMode(), GameMode::AR);
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds); // the record manager asks for the camera
    // The same frame: the entry has not reported back yet.
    run.home->OnARButtonClicked();
    run.home->ClickSetting();
    run.home->OnSoundBoardButtonClicked();
    // Still 1: the second AR press, the settings press and the sound board press were all dropped
    // without a click while _isCheckAr was set.
    EXPECT_EQ(run.Clicks(since), 1);
    EXPECT_EQ(run.controller->CurrentMode(), GameMode::AR);
    // Call, chat and feed still answer.
    run.home->ClickZezIza();
    EXPECT_EQ(run.Clicks(since), 2);

    run.Frames(1); // no camera picture: refused
    EXPECT_FALSE(run.home->_isCheckAr);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    EXPECT_TRUE(run.home->IsShowing());
    EXPECT_TRUE(wp::Log::Contains("Invalid popup NoPermissionPopup", logs));
    EXPECT_TRUE(run.home->_arButton->Interactable());

    // The refusal cleared _isCheckAr, so the button answers again. The third click follows one
    // from the first AR press and one from the feed button.
    run.home->OnARButtonClicked();
    EXPECT_EQ(run.Clicks(since), 3);
}

TEST(HomeScreen, WithoutARSupportInTheSceneTheEntryIsRefusedAtOnce)
{
    // false leaves the controller's _recordManager unset. The refusal must then be complete by the
    // time the tap ends, with the home screen still up.
    HomeRun run(false);
    const int64_t logs = wp::Log::Next();
    run.Tap(run.home->_arButton.Get());
    EXPECT_FALSE(run.home->_isCheckAr);
    EXPECT_TRUE(run.home->IsShowing());
    EXPECT_TRUE(wp::Log::Contains("Invalid popup NoPermissionPopup", logs));
}

TEST(CannotZezizaPopup, PanelPopsInAndEitherButtonClosesIt)
{
    for (const char* button : { "_btnClose", "_btnConfirm" }) {
        // A new run for each button, since the first one closes the popup it is tried on.
        HomeRun run;
        auto* popup = run.ui->ShowPopup<CannotZezizaPopup>();
        ASSERT_NE(popup, nullptr);
        wp::Object* panel = popup->Panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Name(), "_panel");
        EXPECT_FLOAT_EQ(panel->GetTransform().localScale.x, 0);
        // At 0.6 of the duration the scale has passed 1. The further 0.5 makes 1.1 durations in
        // all, so the animation is over and the scale rests at exactly 1.
        run.Seconds(popup->MoveDuration() * 0.6);
        EXPECT_GT(panel->GetTransform().localScale.x, 1); // the overshoot of the back ease
        run.Seconds(popup->MoveDuration() * 0.5);
        EXPECT_FLOAT_EQ(panel->GetTransform().localScale.x, 1);

        const int64_t since = run.rt.Events().Next();
        run.Tap(popup->GetObject()->FindDescendant(button));
        EXPECT_FALSE(popup->IsShowing()) << button;
        EXPECT_EQ(run.Clicks(since), 1) << button;
        EXPECT_EQ(run.Haptics(since), 1) << button;
    }
}

// The modes reach the home without naming its classes: by its registry name and through the
// controller's ModeControl. A renamed class or a controller that stops providing itself would
// leave every "back" button doing nothing.
TEST(HomeScreen, TheModesReachTheHomeByNameAndThroughTheController)
{
    HomeRun run;
    // Hidden directly, with no other screen shown in its place, so that ShowHomeScreen() has
    // something to bring back.
    run.home->OnHide();
    ASSERT_FALSE(run.home->IsShowing());
    EXPECT_EQ(run.ui->ShowHomeScreen(), run.home);
    EXPECT_TRUE(run.home->IsShowing());

    ModeControl* modes = ModeControl::Find();
    ASSERT_EQ(modes, static_cast<ModeControl*>(run.controller));
    modes->SetCurrentMode(GameMode::Chat);
    EXPECT_EQ(run.controller->CurrentMode(), GameMode::Chat);
    modes->LeaveRunningMode();
    EXPECT_EQ(run.controller->CurrentMode(), GameMode::None);
}
