/*
 * Confirming this popup hides it and shows the feed screen, while closing it only hides it; either
 * way the tap gives exactly one click sound event and one haptic.
 */
#include "tests/app/feed/FeedRig.h"

#include "app/feed/UnlockZezIzaPopup.h"

using namespace feedtest;

TEST(UnlockZezIzaPopup, ConfirmOpensTheFeedAndCloseJustCloses)
{
    for (bool confirm : { true, false }) {
        FeedRig rig;
        auto* popup = rig.ui->ShowPopup<UnlockZezIzaPopup>();
        ASSERT_NE(popup, nullptr);
        rig.Seconds(0.5);
        const int64_t since = rig.rt.Events().Next();
        rig.Tap(confirm ? popup->_btnConfirm->GetObject() : popup->_btnClose->GetObject());
        EXPECT_FALSE(popup->IsShowing());
        EXPECT_EQ(rig.screen->IsShowing(), confirm);
        EXPECT_EQ(rig.Clicks(since), 1);
        EXPECT_EQ(rig.Haptics(since), 1);
    }
}
