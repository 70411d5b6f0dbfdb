/*
 * The popup that offers a locked video is tested on the feed rig: its pop-in animation, the
 * picture and name it takes from a record, and its buttons. Showing it comes first, then the
 * record and the two callbacks are set, and a click runs at most one callback before the popup
 * hides and drops both.
 */
#include "tests/app/feed/FeedRig.h"

using namespace feedtest;

namespace {

struct PopupRig : FeedRig {
    PopupRig()
    {
        popup = ui->ShowPopup<UnlockVideoPopup>();
        popup->SetVideoData(data->GetConfig<ZezIzaVideoConfigSO>()->DataList[3]);
        popup->SetCallback([this] { ++skips; }, [this] { ++watches; });
        // Longer than the 0.35 s pop-in, so the panel has its full size when a test taps a button.
        Seconds(0.5);
    }
    UnlockVideoPopup* popup { nullptr };
    int skips { 0 };
    int watches { 0 };
};

} // namespace

TEST(UnlockVideoPopup, PopsInWithTheVideosPictureAndName)
{
    FeedRig rig;
    auto* popup = rig.ui->ShowPopup<UnlockVideoPopup>();
    ASSERT_NE(popup, nullptr);
    popup->SetVideoData(rig.data->GetConfig<ZezIzaVideoConfigSO>()->DataList[3]);
    // Read before any frame has run, so the panel is still at scale 0. After 0.2 s it is past
    // half, and at 0.4 s the move is over and the scale is exactly 1.
    EXPECT_FLOAT_EQ(popup->Panel()->GetTransform().localScale.x, 0);
    EXPECT_FLOAT_EQ(popup->MoveDuration(), 0.35f);
    rig.Seconds(0.2);
    EXPECT_GT(popup->Panel()->GetTransform().localScale.x, 0.5f);
    rig.Seconds(0.2);
    EXPECT_FLOAT_EQ(popup->Panel()->GetTransform().localScale.x, 1);
    EXPECT_EQ(popup->_txtVideoName->GetText(), "Nibblewhisk Cheese Disco");
    EXPECT_EQ(popup->_imgThumbnail->Sprite(), "thumb_nibblewhisk_cheese_disco.png");
}

TEST(UnlockVideoPopup, EachButtonClicksRunsOnlyItsActionAndHides)
{
    struct Case {
        const char* button;
        int skips;
        int watches;
    };
    // A fresh rig for each button keeps the counters at zero and the callbacks in place, since the
    // previous click removed them.
    for (const Case c : { Case { "_btnSkip", 1, 0 }, Case { "_btnWatchAds", 0, 1 }, Case { "_btnClose", 0, 0 } }) {
        PopupRig rig;
        const int64_t since = rig.rt.Events().Next();
        rig.Tap(rig.popup->GetObject()->FindDescendant(c.button));
        EXPECT_EQ(rig.skips, c.skips) << c.button;
        EXPECT_EQ(rig.watches, c.watches) << c.button;
        EXPECT_FALSE(rig.popup->IsShowing());
        EXPECT_EQ(rig.Clicks(since), 1);
        EXPECT_EQ(rig.Haptics(since), 1);
        EXPECT_EQ(rig.popup->_skipAction.ListenerCount(), 0u) << "hiding forgets both actions";
        EXPECT_EQ(rig.popup->_adsAction.ListenerCount(), 0u);
    }
}

TEST(UnlockVideoPopup, NewCallbacksReplaceTheOldAndAMissingOneLeavesItsEventEmpty)
{
    PopupRig rig;
    int other = 0;
    // An empty function adds no listener, and the earlier skip callback is dropped too, so the
    // skip click below leaves both counters alone.
    rig.popup->SetCallback({}, [&] { ++other; });
    EXPECT_EQ(rig.popup->_skipAction.ListenerCount(), 0u);
    rig.popup->ClickSkip();
    EXPECT_EQ(rig.skips, 0);
    // The skip click hid the popup and cleared its actions, so it is shown again and given its
    // callbacks anew.
    rig.popup->OnShow();
    rig.popup->SetCallback({}, [&] { ++other; });
    rig.popup->ClickWatchAds();
    EXPECT_EQ(other, 1);
    EXPECT_EQ(rig.watches, 0);
}
