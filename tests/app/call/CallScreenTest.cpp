/*
 * Drives the call list through a CallRig, which builds the screen from a table of callers and a
 * set of knobs. A test taps rows or buttons, lets the rig run frames or seconds, and then reads
 * the result from the rows, the ad slots, the popups, the recorded events and the log. Log marks
 * are taken just before the action, so that lines from the set-up do not count. Groups of tests
 * follow a call from tap to ring, the ways it can fail, answers that come after their object is
 * destroyed, the timer for random calls, and the layout around the ads.
 */
#include "tests/app/call/CallRig.h"

#include "app/ads/AdsManager.h"
#include "tests/support/AdsManagerPeer.h"
#include "app/call/CallListControl.h"
#include "app/call/NoPermissionPopup.h"
#include "app/services/SettingsPopup.h"
#include "app/ads/LocalAdService.h"
#include "app/home/GameController.h"
#include "app/home/HomeScreen.h"
#include "app/shell/AdCover.h"
#include "engine/platform/Localization.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <future>

using namespace calltest;

namespace {

// The list's children as shown: active rows and slots, in layout order.
std::vector<std::string> ShownOrder(CallScreen* screen)
{
    std::vector<std::string> names;
    for (auto& child : screen->_contentTransform->Children())
        if (child->ActiveSelf())
            names.push_back(child->Name());
    return names;
}

// Builds the names that ShownOrder should return. A slot follows each full group of three rows and
// takes the group's number: after row 2 comes slot 2 / 3 = 0, after row 5 slot 5 / 3 = 1. Seven
// callers thus give rows 0 to 2, slot 0, rows 3 to 5, slot 1 and row 6 with nothing after it.
std::vector<std::string> ExpectedOrder(int callers)
{
    std::vector<std::string> names;
    for (int i = 0; i < callers; ++i) {
        names.push_back("_cellItem (" + std::to_string(i) + ")");
        if ((i + 1) % 3 == 0)
            names.push_back("_nativeItem (" + std::to_string(i / 3) + ")");
    }
    return names;
}

// One flag for each row in list order, so a whole list can be compared at once and a failure
// prints the complete pattern.
std::vector<bool> Locks(CallRig& rig)
{
    std::vector<bool> locks;
    for (auto* row : rig.screen->_callCharacterList)
        locks.push_back(row->IsLockShown());
    return locks;
}

// True when there is at least one slot and none of them is hidden. all_of is true for an empty
// list, hence the separate check. A false result also covers a list without slots, so a test that
// expects hidden slots needs at least three callers.
bool SlotsShown(CallRig& rig)
{
    auto& slots = rig.screen->nativeAdsList;
    return !slots.empty() && std::all_of(slots.begin(), slots.end(), [](wp::Object* s) { return s->ActiveSelf(); });
}

} // namespace

class CallListOrder : public ::testing::TestWithParam<int> { };

TEST_P(CallListOrder, OneRowPerCallerWithANativeSlotAfterEveryThirdRow)
{
    const int callers = GetParam();
    CallRig rig({ .callers = Callers(callers) });
    EXPECT_EQ(ShownOrder(rig.screen), ExpectedOrder(callers));
    // Integer division drops the incomplete group: 9 callers give 3 slots, 7 give 2 and 2 give
    // none.
    EXPECT_EQ(rig.screen->nativeAdsList.size(), static_cast<size_t>(callers / 3));
    for (int i = 0; i < callers; ++i)
        EXPECT_EQ(rig.Row(i)->_txtName->GetText(), "Caller " + std::to_string(i));
    // Hidden with the screen, back with it.
    rig.screen->OnHide();
    // The slots are checked one by one, since SlotsShown is already false when a single slot is
    // hidden. With two callers there is no slot and the loop does nothing.
    for (auto* slot : rig.screen->nativeAdsList)
        EXPECT_FALSE(slot->ActiveSelf());
    rig.screen->OnShow();
    // ShownOrder skips inactive children, so the same order again means that the slots are active
    // and still in their old places.
    EXPECT_EQ(ShownOrder(rig.screen), ExpectedOrder(callers));
}

// The sizes cover the three shapes of the list: 9 ends with a slot, 7 ends with an incomplete
// group, and 2 is too short for a slot.
INSTANTIATE_TEST_SUITE_P(Callers, CallListOrder, ::testing::Values(9, 7, 2),
    [](const auto& info) { return std::to_string(info.param) + "Callers"; });

TEST(CallScreen, TheBuiltTableGivesEveryCallerItsPictureAndName)
{
    CallRig rig;
    auto* table = rig.data->GetConfig<CallVideoConfigSO>();
    // Stops the test on a mismatch, because the loop below uses the table's index to reach into
    // the rows.
    ASSERT_EQ(rig.screen->_callCharacterList.size(), table->DataList.size());
    for (size_t i = 0; i < table->DataList.size(); ++i) {
        EXPECT_EQ(rig.Row(i)->_imgAvatar->Sprite(), table->DataList[i].Avatar);
        EXPECT_EQ(rig.Row(i)->_txtName->GetText(), table->DataList[i].Name);
        EXPECT_EQ(rig.Row(i)->IsLockShown(), table->DataList[i].IsLock) << i;
    }
}

// The call popup and the scheduler find the list by its registry name: a list whose name drifted
// from it would leave every ring and every planned call without their list.
TEST(CallScreen, ThePartsOfACallFindThisListByItsRegistryName)
{
    CallRig rig;
    EXPECT_EQ(CallListControl::Of(rig.ui), static_cast<CallListControl*>(rig.screen));
    EXPECT_EQ(CallListControl::Of(nullptr), nullptr);
}

TEST(CallScreen, OnlyLockedCallersNotYetUnlockedShowTheLockAlsoAfterTheScreenIsShownAgain)
{
    // Declared before both rigs, so the directory outlives them. The first rig lives in its own
    // scope and is destroyed before the second one opens the same data.
    wp::test::TempDir dir("wp-calls");
    {
        // Caller 3 was unlocked in an earlier run.
        CallRig first({ .callers = Callers(4, { false, true, true, true }), .dataDir = dir.path });
        first.User().UnlockedCallCharacter = { 3 };
        // The unlock is saved explicitly here, since the second rig learns of it through the data
        // directory and nothing else.
        first.user->SaveData();
    }
    CallRig rig({ .callers = Callers(4, { false, true, true, true }), .dataDir = dir.path });
    // Caller 0 is free in the table, callers 1 and 2 are locked, and caller 3 is locked in the
    // table but listed as unlocked, so its lock stays away.
    EXPECT_EQ(Locks(rig), (std::vector<bool> { false, true, true, false }));
    rig.screen->OnHide();
    rig.screen->OnShow();
    // A free caller never becomes locked behind an ad.
    EXPECT_EQ(Locks(rig), (std::vector<bool> { false, true, true, false }));
    // The lock's unlock button takes the touches meant for the call button beneath it.
    rig.TapCall(1);
    EXPECT_FALSE(rig.popup->IsShowing());
    EXPECT_FALSE(rig.screen->IsSelectionPending());
}

TEST(CallScreen, TheRewardUnlocksTheCallerForGoodOnceAndStartsItsCall)
{
    wp::test::TempDir dir("wp-calls");
    {
        CallRig rig({ .callers = Callers(3, { false, true, false }), .dataDir = dir.path });
        // Waits until the rewarded ad has loaded, so that the tap on the unlock button meets an ad
        // that can be shown.
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsRewardedAdReady(rig.adsManager->settings.RewardedAdUnitId); }));
        rig.Tap(rig.Row(1)->_btnUnlock->GetObject());
        // Nothing is unlocked before the ad has been watched.
        EXPECT_TRUE(rig.User().UnlockedCallCharacter.empty());
        // The reward arrives while the ad's view is still open. The view is closed afterwards, and
        // then the popup for the call is expected.
        ASSERT_TRUE(rig.RunUntil([&] { return !rig.User().UnlockedCallCharacter.empty(); }, 15));
        rig.CloseFullScreenAd(LocalAdService::RewardedViewName);
        EXPECT_TRUE(rig.popup->IsShowing());
        EXPECT_EQ(rig.User().UnlockedCallCharacter, std::vector<int> { 1 });
        EXPECT_FALSE(rig.Row(1)->IsLockShown());
        EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 1");
        // Unlocking again (another ad watched) keeps one entry.
        rig.screen->ClickUnlockAdsCharacter(rig.Row(1));
        rig.Seconds(0.5);
        EXPECT_EQ(rig.User().UnlockedCallCharacter, std::vector<int> { 1 });
        // Gone without an orderly quit: the unlock must already be on disk.
        rig.rt.Prefs().Open(dir.path / "other.json");
    }
    // A new rig on the same directory starts from the same table, in which caller 1 is locked. The
    // row can be open here only because the unlock was read back from disk.
    CallRig again({ .callers = Callers(3, { false, true, false }), .dataDir = dir.path });
    EXPECT_EQ(Locks(again), (std::vector<bool> { false, false, false }));
}

TEST(CallScreen, WithThePermissionGrantedTheSelectCharInterstitialComesBeforeTheRingingWithTheLiveCamera)
{
    CallRig rig({ .callers = Callers(3), .knobs = { { "camera.permission", "granted" } } });
    const int64_t since = wp::Log::Next();
    rig.TapCall(0);
    EXPECT_TRUE(Logged("===Show Full Ads: select_char", since));
    // The ringing may take up to two seconds here because the interstitial goes first. Compare the
    // next test, which expects it straight after the tap.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Ringing(); }, 2));
    EXPECT_TRUE(rig.Video()->ShowsRealCam());
    // The permission is already granted, so asking again would be an error even though the call
    // still rings.
    EXPECT_EQ(rig.rt.Events().OfKind("permission_dialog").size(), 0u);
    EXPECT_EQ(rig.Clicks(), 1);
    EXPECT_EQ(rig.Haptics(), 1);
    EXPECT_FALSE(SlotsShown(rig));
}

TEST(CallScreen, WhileThePermissionCanStillBeAskedTheCallRingsAtOnceWithoutAnInterstitialAndWithThePlaceholder)
{
    // With this answer the permission question is put once and brings no live camera. The call
    // must not wait for it, so the ringing is checked without running the rig any further.
    CallRig rig({ .callers = Callers(3), .knobs = { { "camera.answer", "none" } } });
    const int64_t since = wp::Log::Next();
    rig.TapCall(0);
    EXPECT_TRUE(rig.Ringing());
    EXPECT_FALSE(Logged("select_char", since));
    EXPECT_EQ(rig.rt.Events().OfKind("permission_dialog").size(), 1u);
    EXPECT_FALSE(rig.Video()->ShowsRealCam());
    EXPECT_TRUE(Logged("===dev log set show real cam False", since));
}

TEST(CallScreen, RefusedTwiceTheNoPermissionPopupOffersTheSettingsAndNoCallStarts)
{
    CallRig rig({ .callers = Callers(3) });
    // Writes the stored count directly instead of playing through two refusals. It has to be in
    // place before the tap, which is when the choice between ringing and the refusal popup is
    // made.
    rig.rt.Prefs().SetInt("CameraDenyCount", 2);
    rig.TapCall(0);
    rig.Seconds(0.5);
    auto* refusal = rig.ui->GetPopup<NoPermissionPopup>();
    // Has to stop the test on null, since the popup is used through this pointer below.
    ASSERT_NE(refusal, nullptr);
    EXPECT_TRUE(refusal->IsShowing());
    EXPECT_FALSE(rig.popup->IsShowing());
    // No call comes, so the list keeps its ad slots.
    EXPECT_TRUE(SlotsShown(rig));
    rig.Tap(refusal->_btnGoToSetting->GetObject());
    EXPECT_EQ(rig.rt.Events().OfKind("open").size(), 1u);
    EXPECT_FALSE(rig.screen->IsSelectionPending());
}

TEST(CallScreen, AFailedDownloadIsLoggedAndRingsNothingAndTheSlotsComeBack)
{
    auto table = Callers(3);
    // The server has no route for this clip, so its download fails.
    table->DataList[0].ClipName = { "call_missing_1.mp4" };
    CallRig rig({ .callers = table, .knobs = { { "camera.answer", "none" } } });
    const int64_t since = wp::Log::Next();
    // The event list has its own counter, separate from the log's. This mark keeps earlier toasts
    // out of the count below.
    const int64_t mark = rig.rt.Events().Next();
    rig.TapCall(0);
    // The slots go away as soon as a caller is chosen, before it is known whether the clip will
    // arrive. A failure therefore has to bring them back, as checked further down.
    EXPECT_FALSE(SlotsShown(rig));
    EXPECT_TRUE(rig.screen->_callCharacterList[0]->IsConnectingShown()) << "the chosen row says it is connecting";
    EXPECT_FALSE(rig.screen->_callCharacterList[1]->IsConnectingShown());
    ASSERT_TRUE(rig.Settle([&] { return Logged("Download call_missing_1.mp4 failed", since); }));
    // The log line shows that the download has failed. Two more frames give the screen time to act
    // on it before its state is read.
    rig.Frames(2);
    EXPECT_FALSE(rig.popup->IsShowing());
    EXPECT_TRUE(SlotsShown(rig));
    EXPECT_FALSE(rig.screen->_callCharacterList[0]->IsConnectingShown());
    // The user is told, with a way forward.
    auto toasts = rig.rt.Events().OfKind("toast", mark);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]["text"], "Could not reach Caller 0, try again");
    EXPECT_FALSE(rig.screen->IsSelectionPending());
    // The next tap tries again.
    rig.TapCall(0);
    // A new selection is accepted only if the failure cleared the old one. Left pending, it would
    // make the list ignore later taps.
    EXPECT_TRUE(rig.screen->IsSelectionPending());
}

TEST(CallScreen, AClipMissingFromTheStoreRingsOnceDownloadedAndASecondTapMeanwhileChangesNothing)
{
    auto table = Callers(3);
    table->DataList[0].ClipName = { "call_gnawbert_1.mp4" };
    CallRig rig({ .callers = table, .knobs = { { "camera.answer", "none" } } });
    // The delay keeps the download under way while the test reads the captions, changes the
    // language and taps a second row.
    rig.server.Route("/videos/call_gnawbert_1.mp4",
        { .body = ClipBytes("call_gnawbert_1.mp4", false), .delay = std::chrono::milliseconds(300) });
    rig.TapCall(0);
    EXPECT_FALSE(rig.popup->IsShowing());
    EXPECT_TRUE(rig.screen->IsSelectionPending());
    // The chosen row's caption says so, in the user's language.
    auto caption = [&](size_t row) {
        return rig.screen->_callCharacterList[row]->_btnCall->GetObject()->Find("Label/Label")->GetComponent<wp::Text>()->GetText();
    };
    EXPECT_EQ(caption(0), "Connecting…");
    EXPECT_EQ(caption(1), "Call");
    // The language changes while the row is connecting. The caption has to follow without the row
    // being tapped or filled again.
    rig.rt.GetServices().Get<wp::Localization>().SetCurrentLanguage("Vietnamese");
    EXPECT_EQ(caption(0), "Đang kết nối…");
    rig.rt.GetServices().Get<wp::Localization>().SetCurrentLanguage("English");
    // Another caller while the first one's clip is on its way.
    rig.TapCall(1);
    EXPECT_FALSE(rig.popup->IsShowing());
    EXPECT_EQ(caption(1), "Call") << "the second selection is ignored";
    // Settle runs the rig until the clip has been downloaded and the popup appears. The first
    // caller must be the one that rings, although caller 1 was tapped in the meantime.
    ASSERT_TRUE(rig.Settle([&] { return rig.popup->IsShowing(); }));
    EXPECT_EQ(caption(0), "Call");
    EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 0");
    EXPECT_EQ(rig.Video()->ClipName(), "call_gnawbert_1.mp4");
    EXPECT_TRUE(rig.store->IsFileExist("call_gnawbert_1.mp4"));
    // And a tap while the phone rings does not restart the call.
    rig.Seconds(1);
    // Calls the handler directly instead of tapping, so that the screen's own refusal is tested
    // and not merely a popup lying over the row. The value() call relies on the row holding a
    // record.
    rig.screen->HandleClickCallCharacter(rig.screen->_callCharacterList[2]->Data().value());
    EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 0");
    EXPECT_EQ(rig.Ring()->_btnAccept->GetObject()->GetTransform().anchoredPosition.x > PhoneRingStep::kButtonRestX, true);
}

TEST(CallScreen, ACallerWithoutClipsIsLoggedAndAbandoned)
{
    auto table = Callers(3);
    // An empty clip list leaves nothing to download, so the selection has to be dropped within the
    // tap itself. No time is run before the checks.
    table->DataList[0].ClipName.clear();
    CallRig rig({ .callers = table, .knobs = { { "camera.answer", "none" } } });
    const int64_t since = wp::Log::Next();
    rig.TapCall(0);
    EXPECT_TRUE(Logged("Caller 0 has no clip", since));
    EXPECT_FALSE(rig.popup->IsShowing());
    EXPECT_FALSE(rig.screen->IsSelectionPending());
    EXPECT_TRUE(SlotsShown(rig));
}

TEST(CallScreen, BackGoesHomeAndSettingsHidesTheSlotsUntilItCloses)
{
    CallRig rig({ .callers = Callers(3) });
    rig.Tap(rig.screen->_btnSetting->GetObject());
    auto* settings = rig.ui->GetPopup<SettingsPopup>();
    ASSERT_TRUE(settings->IsShowing());
    // Settings takes the slots away just as a chosen caller does, and closing it has to restore
    // them without the list being shown anew.
    EXPECT_FALSE(SlotsShown(rig));
    settings->OnClickClose();
    EXPECT_TRUE(SlotsShown(rig));
    rig.Tap(rig.screen->_btnBack->GetObject());
    EXPECT_FALSE(rig.screen->IsShowing());
    EXPECT_TRUE(rig.ui->GetScreen<HomeScreen>()->IsShowing());
}

// An ad or a download may answer after the list is gone (the scene is torn down): the answer
// reaches nothing of it.
TEST(CallScreen, AClipThatArrivesAfterTheListIsGoneRingsNothing)
{
    auto table = Callers(3);
    table->DataList[0].ClipName = { "call_gnawbert_1.mp4" };
    CallRig rig({ .callers = table, .knobs = { { "camera.answer", "none" } } });
    // Holds the server's reply until the test lets it go. The promise is declared after the rig,
    // so if an ASSERT leaves the test early it is destroyed first, which makes the future ready
    // and frees the waiting handler.
    std::promise<void> release;
    // A shared_future can be copied into the handler, while a plain future can only be moved.
    std::shared_future<void> released = release.get_future().share();
    const std::string bytes = ClipBytes("call_gnawbert_1.mp4", false);
    // The handler waits while the test goes on, so it runs on another thread and holds its own
    // copies of the future and the bytes. The time limit keeps it from waiting forever.
    rig.server.Route("/videos/call_gnawbert_1.mp4", [released, bytes](const wp::test::LoopbackRequest&) {
        released.wait_for(std::chrono::minutes(3));
        return wp::test::LoopbackResponse { .body = bytes };
    });
    rig.TapCall(0);
    ASSERT_TRUE(rig.screen->IsSelectionPending());
    // Makes sure the request has reached the server before the list is destroyed. Otherwise the
    // test might cover a download that had not begun.
    ASSERT_TRUE(rig.server.WaitForRequests(1));
    const int64_t since = wp::Log::Next();
    // The order matters: the list is destroyed, a frame passes, and only then is the reply
    // released, so the clip arrives when its screen no longer exists.
    rig.rt.Destroy(rig.screen->GetObject());
    rig.Frames(1);
    release.set_value();
    // Waits for the store and not for the popup, because the popup is expected to stay away and
    // could not mark the end of the download.
    ASSERT_TRUE(rig.Settle([&] { return rig.store->IsIdle(); }));
    rig.Frames(2);
    EXPECT_TRUE(rig.store->IsFileExist("call_gnawbert_1.mp4")) << "the download itself is kept";
    EXPECT_FALSE(rig.popup->IsShowing());
    EXPECT_FALSE(Logged("failed", since));
}

TEST(CallScreen, AnInterstitialClosedAfterTheListIsGoneLeadsNowhere)
{
    struct Case {
        const char* placement;
        // Takes the rig as a parameter because each case is run on a rig of its own, built inside
        // the loop.
        std::function<void(CallRig&)> click;
    };
    const Case cases[] = {
        { "call_back_home", [](CallRig& rig) { rig.Tap(rig.screen->_btnBack->GetObject()); } },
        { "select_char", [](CallRig& rig) { rig.TapCall(0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        // The interstitial is made available, and the permission is granted because choosing a
        // caller shows the select_char ad only in that case.
        CallRig rig({ .callers = Callers(3), .knobs = { { "ads.interstitial.fill", true }, { "camera.permission", "granted" } } });
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInterstitialReady(rig.adsManager->settings.InterstitialAdUnitId); }));
        const int64_t since = wp::Log::Next();
        c.click(rig);
        // Confirms that the click really led to the ad. Without this the final checks would also
        // pass if the click had done nothing.
        ASSERT_TRUE(Logged(std::string("===Show Full Ads: ") + c.placement, since));
        // The list is destroyed while the ad is open, so closing the ad runs its continuation
        // without the screen that asked for it.
        rig.rt.Destroy(rig.screen->GetObject());
        ASSERT_TRUE(rig.CloseFullScreenAd(LocalAdService::InterstitialViewName));
        rig.Seconds(1);
        // Both targets are checked for either case: the back button would have led to the home
        // screen, the caller to the ringing popup.
        EXPECT_FALSE(rig.ui->GetScreen<HomeScreen>()->IsShowing());
        EXPECT_FALSE(rig.popup->IsShowing());
    }
}

TEST(CallScreen, AnUnlockWatchedAfterItsRowIsGoneStillCountsAndCalls)
{
    CallRig rig({ .callers = Callers(3, { false, true, false }) });
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsRewardedAdReady(rig.adsManager->settings.RewardedAdUnitId); }));
    rig.Tap(rig.Row(1)->_btnUnlock->GetObject());
    // Only the row is destroyed and the screen stays. The reward therefore has to find its caller
    // without the row, and unlike in the tests where the list is gone, the call goes ahead.
    rig.rt.Destroy(rig.Row(1)->GetObject());
    rig.Frames(1);
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.User().UnlockedCallCharacter.empty(); }, 15));
    rig.CloseFullScreenAd(LocalAdService::RewardedViewName);
    EXPECT_EQ(rig.User().UnlockedCallCharacter, std::vector<int> { 1 });
    EXPECT_TRUE(rig.popup->IsShowing());
    EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 1");
}

// ---------------------------------------------------------------- the random incoming call

TEST(RandomCall, RingsARandomCallerTwentyFiveSecondsAfterItIsArmed)
{
    CallRig rig({ .callers = Callers(3), .knobs = { { "camera.answer", "none" } } });
    // The list is hidden and home is shown, so the timer has to keep running while its screen is
    // out of sight.
    rig.screen->OnHide();
    rig.ui->ShowScreen<HomeScreen>();
    const int64_t since = wp::Log::Next();
    rig.screen->TimerNewRandomCall();
    EXPECT_EQ(CountLogged("=========================== TimerNewRandomCall", since), 1);
    // The two waits enclose the 25 seconds: nothing at 24.9, ringing at 25.1.
    rig.Seconds(24.9);
    EXPECT_FALSE(rig.popup->IsShowing());
    rig.Seconds(0.2);
    EXPECT_TRUE(rig.Ringing());
    // Ringing stops the wait; nothing rings again by itself.
    EXPECT_FALSE(rig.screen->IsRandomCallArmed());
    EXPECT_EQ(rig.Clicks(), 0);
}

TEST(RandomCall, WaitsAnotherTurnInTheARViewAndOverAPopup)
{
    CallRig rig({ .callers = Callers(3), .knobs = { { "camera.answer", "none" } } });
    // The turns end at about 25, 50 and 75 seconds, and the checks come at about 25.1, 50.1 and
    // 75.1. The AR view blocks the first turn and the settings popup the second; the third is free
    // and rings.
    rig.controller->SetCurrentMode(GameMode::AR);
    rig.screen->TimerNewRandomCall();
    rig.Seconds(25.1);
    EXPECT_FALSE(rig.popup->IsShowing());
    // A blocked turn must arm the next one. If it merely skipped the ring, no random call would
    // ever follow.
    EXPECT_TRUE(rig.screen->IsRandomCallArmed());
    rig.controller->SetCurrentMode(GameMode::None);
    rig.ui->ShowPopup<SettingsPopup>();
    rig.Seconds(25);
    EXPECT_FALSE(rig.popup->IsShowing());
    EXPECT_TRUE(rig.screen->IsRandomCallArmed());
    rig.ui->GetPopup<SettingsPopup>()->OnClickClose();
    rig.Seconds(25);
    EXPECT_TRUE(rig.Ringing());
}

TEST(RandomCall, NeverRingsOverACallOrAFullScreenAd)
{
    CallRig rig({ .callers = Callers(3), .knobs = { { "camera.answer", "none" } } });
    rig.TapCall(1);
    ASSERT_TRUE(rig.Ringing());
    // Armed while the phone is already ringing, so the first turn ends during a call. The caller's
    // name is compared as well, since ringing alone would not reveal that another caller had taken
    // over.
    rig.screen->TimerNewRandomCall();
    rig.Seconds(25.2);
    // The phone still rings for the caller the user chose.
    EXPECT_TRUE(rig.Ringing());
    EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 1");
    EXPECT_TRUE(rig.screen->IsRandomCallArmed());

    rig.Ring()->ClickDecline();
    // Hides the popup directly after the decline, so that the ad set up next is the one thing
    // blocking the second turn.
    rig.popup->OnHide();
    // An empty callback is enough to make the manager count an interstitial as open, without
    // loading or showing one. Setting it to nullptr below ends that state.
    AdsManagerPeer::SetPendingInterstitial(*rig.adsManager, [] { });
    rig.Seconds(25);
    EXPECT_FALSE(rig.popup->IsShowing());
    AdsManagerPeer::SetPendingInterstitial(*rig.adsManager, nullptr);
    rig.Seconds(25);
    EXPECT_TRUE(rig.Ringing());
}

TEST(RandomCall, AnEmptyCallerTableIsLoggedAndRingsNothing)
{
    // With no callers there is no valid index to pick, so the turn has to end with a log line
    // before a caller is chosen.
    CallRig rig({ .callers = Callers(0) });
    const int64_t since = wp::Log::Next();
    rig.screen->TimerNewRandomCall();
    rig.Seconds(25.1);
    EXPECT_TRUE(Logged("No caller for a random call", since));
    EXPECT_FALSE(rig.popup->IsShowing());
}

namespace {

// Rectangles are in canvas units with y growing downwards: y is the upper edge and y + h the lower
// one. "Above" in the tests below means that one lower edge is at or before the other's upper
// edge.
wp::Rect RectOf(const wp::Object* o) { return wp::RectTransformUtility::CanvasRect(*o); }

// Asks the input router which object takes a press at this point. Whatever lies on top or clips
// the list there is part of the answer, which a comparison of rectangles would miss.
wp::Object* PressTarget(CallRig& rig, wp::Vec2 p) { return wp::UiSystem::Install(rig.rt).Input().PressTargetAt(p); }

} // namespace

TEST(CallScreenLayout, TheListEndsAboveTheMrecAndTakesTheRoomBackWhenItHides)
{
    CallRig rig({ .callers = Callers(8) });
    ASSERT_TRUE(rig.RunUntil([&] {
        auto* mrec = rig.Find(LocalAdService::MRecViewName);
        return mrec && mrec->ActiveInHierarchy();
    }, 5));
    rig.Frames(2);
    // Kept as a copy, because it is compared with the list again after the MREC has been hidden.
    const wp::Rect mrec = RectOf(rig.Find(LocalAdService::MRecViewName));
    wp::Object* list = rig.screen->_scrollRect->GetObject();
    EXPECT_LE(RectOf(list).y + RectOf(list).h, mrec.y) << "rows under the MREC are clipped";
    // A row half under the MREC is not tapped through it.
    EXPECT_EQ(PressTarget(rig, { 540, mrec.y + 60 }), rig.Find(LocalAdService::MRecViewName));

    rig.adsManager->HideMRECs();
    rig.Frames(2);
    const float bottom = RectOf(list).y + RectOf(list).h;
    EXPECT_GT(bottom, mrec.y + mrec.h) << "the room comes back once the MREC hides";
    // The banner is checked only if it is there and active, since the list has no need to make
    // room for a hidden one.
    if (auto* banner = rig.Find(LocalAdService::BannerViewName); banner && banner->ActiveInHierarchy())
        EXPECT_LE(bottom, RectOf(banner).y) << "and ends above the banner";
    // Every row can be scrolled into reach and takes a tap at its centre.
    rig.screen->_scrollRect->SetVerticalNormalizedPosition(0);
    rig.Frames(2);
    wp::Object* last = rig.Row(7)->GetObject();
    EXPECT_EQ(PressTarget(rig, RectOf(rig.Row(7)->_btnCall->GetObject()).Center()), rig.Row(7)->_btnCall->GetObject());
    // The row may reach one canvas unit past the list's lower edge, which leaves room for
    // rounding.
    EXPECT_LE(RectOf(last).y + RectOf(last).h, bottom + 1);
}

TEST(CallScreenLayout, TheWholeCallControlIconAndCaptionIsOneTargetOfAtLeast48dp)
{
    CallRig rig({ .callers = Callers(3) });
    wp::Object* call = rig.Row(0)->_btnCall->GetObject();
    const wp::Rect target = RectOf(call);
    const float density = 3; // canvas units per dp
    // With 3 canvas units per dp, 48 dp come to 144 units in each direction.
    EXPECT_GE(target.w, 48 * density);
    EXPECT_GE(target.h, 48 * density);
    // The green caption under the icon takes the tap for the call too.
    wp::Object* caption = call->Find("Label");
    ASSERT_NE(caption, nullptr);
    // The press has to go to the button itself and not to the caption or icon that was hit, so the
    // parts act as one target.
    EXPECT_EQ(PressTarget(rig, RectOf(caption).Center()), call);
    EXPECT_EQ(PressTarget(rig, RectOf(call->Find("Icon")).Center()), call);
    rig.Tap(caption);
    // An ad may open before the ringing. This helper closes ads on the way, so the check concerns
    // the call alone.
    EXPECT_TRUE(rig.RunClosingAds([&] { return rig.Ringing(); }, 5)) << "a tap on the caption starts the call";
}

TEST(CallScreenLayout, DontCareOfTheNoPermissionPopupIsAboveTheMrecAndTheMrecIsDimmed)
{
    CallRig rig({ .callers = Callers(3), .knobs = { { "camera.permission", "denied" }, { "camera.answer", "deny" } } });
    ASSERT_TRUE(rig.RunUntil([&] {
        auto* mrec = rig.Find(LocalAdService::MRecViewName);
        return mrec && mrec->ActiveInHierarchy();
    }, 5));
    auto* refusal = rig.ui->ShowPopup<NoPermissionPopup>();
    ASSERT_NE(refusal, nullptr);
    // Lets the panel finish growing first. While it is still scaled, its buttons have neither
    // their final size nor their final place.
    rig.Seconds(0.5);
    wp::Object* mrec = rig.Find(LocalAdService::MRecViewName);
    ASSERT_TRUE(mrec->ActiveInHierarchy());
    wp::Object* dontCare = refusal->_btnDontCare->GetObject();
    EXPECT_LE(RectOf(dontCare).y + RectOf(dontCare).h, RectOf(mrec).y);
    EXPECT_EQ(PressTarget(rig, RectOf(dontCare).Center()), dontCare);
    EXPECT_TRUE(mrec->FindChild(AdCover::DimName)->ActiveInHierarchy()) << "the popup's dim covers the MREC too";
    rig.Tap(dontCare);
    rig.Seconds(0.5);
    EXPECT_FALSE(refusal->IsShowing()) << "Don't care closes the popup";
}
