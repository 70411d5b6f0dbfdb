/*
 * Checks the popup shown when the camera permission is refused: how its panel grows in, what its
 * two buttons do, and how long their actions stay bound. PopupRun sets up the view and a recording
 * opener, and each test then shows the popup, binds actions with SetCallbackEvent, waits for the
 * panel and taps. Actions are bound after showing, and hiding the popup drops them.
 */
#include "app/call/NoPermissionPopup.h"

#include "app/call/NoPermissionPopupView.h"
#include "app/call/PermissionManager.h"
#include "engine/platform/EventOpener.h"
#include "tests/app/shell/ShellTestRig.h"

#include <gtest/gtest.h>

namespace {

struct PopupRun : shelltest::ShellRig {
    PopupRun()
    {
        // The view is registered before any test asks the UI for the popup. The opener records
        // each opening as an event, which SettingsOpened counts.
        NoPermissionPopupView::Register(rt);
        rt.GetServices().Provide<wp::SystemOpener>(std::make_shared<wp::EventOpener>(rt.Events()));
        Frames(1);
    }
    // A null popup is reported here but does not end the test, so a caller that wants to stop has
    // to assert for itself.
    NoPermissionPopup* Show()
    {
        auto* popup = ui->ShowPopup<NoPermissionPopup>();
        EXPECT_NE(popup, nullptr);
        return popup;
    }
    size_t SettingsOpened() { return rt.Events().OfKind("open").size(); }
};

TEST(NoPermissionPopup, PanelPopsInWithTheBackEaseOverAThirdOfASecond)
{
    PopupRun run;
    auto* popup = run.Show();
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(popup->MoveDuration(), 0.35f);
    wp::Object* panel = popup->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "_panel");
    EXPECT_FLOAT_EQ(panel->GetTransform().localScale.x, 0);
    EXPECT_TRUE(popup->IsShowing());
    // At 60 percent of the duration, 0.21 seconds, the panel is larger than its final size. The
    // further 0.2 seconds lead to 0.41, past the end at 0.35, where the scale has to be exactly 1.
    run.Seconds(0.35 * 0.6);
    float mid = panel->GetTransform().localScale.x;
    EXPECT_GT(mid, 1) << "overshoots before settling";
    EXPECT_LT(mid, 1.11);
    run.Seconds(0.2);
    EXPECT_FLOAT_EQ(panel->GetTransform().localScale.x, 1);

    // A second showing starts from 0 again, even mid-animation.
    popup->OnHide();
    run.Show();
    run.Seconds(0.1);
    // Shown again only 0.1 seconds into the animation. The running one has to give way, or the
    // scale would not be back at 0.
    popup->OnShow();
    EXPECT_FLOAT_EQ(panel->GetTransform().localScale.x, 0);
}

TEST(NoPermissionPopup, EachButtonClicksRunsItsActionAndCloses)
{
    for (const char* button : { "_btnGoToSetting", "_btnDontCare" }) {
        SCOPED_TRACE(button);
        PopupRun run;
        auto* popup = run.Show();
        int settings = 0, dontCare = 0;
        popup->SetCallbackEvent([&] { ++settings; }, [&] { ++dontCare; });
        // The panel starts at scale 0, so the tap has to wait until the buttons have grown to
        // their full size.
        run.Seconds(0.5);
        // Marked after the wait, so the counts below cover the tap alone.
        auto since = run.rt.Events().Next();
        run.Tap(popup->GetObject()->FindDescendant(button));
        EXPECT_FALSE(popup->IsShowing());
        EXPECT_EQ(run.Clicks(since), 1);
        EXPECT_EQ(run.Haptics(since), 0) << "the click sound alone";
        bool goButton = std::string(button) == "_btnGoToSetting";
        EXPECT_EQ(settings, goButton ? 1 : 0);
        EXPECT_EQ(dontCare, goButton ? 0 : 1);
    }
}

TEST(NoPermissionPopup, ShownTwiceOpensTheSettingsOnce)
{
    PopupRun run;
    auto* popup = run.Show();
    auto openSettings = [] { PermissionManager::Get().OpenAppSettings(); };
    popup->SetCallbackEvent(openSettings, nullptr);
    run.Show();
    // The second binding has to replace the first. If actions were added up, one tap would open
    // the settings twice.
    popup->SetCallbackEvent(openSettings, nullptr); // a caller binding again without hiding first
    run.Seconds(0.5);
    run.Tap(popup->_btnGoToSetting.Get());
    EXPECT_EQ(run.SettingsOpened(), 1u);
}

TEST(NoPermissionPopup, DontCareRunsNothingAndTheNextShowingStartsUnbound)
{
    PopupRun run;
    auto* popup = run.Show();
    int settings = 0;
    popup->SetCallbackEvent([&] { ++settings; }, nullptr);
    run.Seconds(0.5);
    run.Tap(popup->_btnDontCare.Get());
    EXPECT_EQ(settings, 0);

    // Shown again without binding anything. The button must still close the popup, but the counter
    // from the first showing must stay at 0.
    run.Show();
    run.Seconds(0.5);
    run.Tap(popup->_btnGoToSetting.Get());
    EXPECT_EQ(settings, 0) << "hiding removed the earlier action";
    EXPECT_FALSE(popup->IsShowing());
}

} // namespace
