/*
 * Drives a planned call from the chooser popup, or straight from CallScheduler, to the moment it
 * rings, is cancelled, dropped or missed. A test builds a CallRig from WithPlannedCalls, which
 * puts the wall clock, the call alarms and the scheduler into the scene, then lets virtual time
 * run past the due time. Results are read from three places: the popup and rows on screen, the
 * event and log streams, and scheduled_calls.json in the data folder. That file is the only state
 * that passes between two rigs, so the restart tests hand the same folder, or a copy of the file,
 * to the next rig. Stream positions are taken before the action under test so that earlier entries
 * do not count.
 */
#include "tests/app/call/CallRig.h"

#include "app/call/CallScheduler.h"
#include "app/call/ScheduleCallPopup.h"
#include "app/home/HomeScreen.h"
#include "engine/platform/EventCallAlarms.h"
#include "engine/platform/FileStore.h"
#include "engine/platform/Localization.h"
#include "tests/support/AdsManagerPeer.h"
#include "tests/support/TempDir.h"

#include <optional>

using namespace calltest;

namespace {

// Five seconds past the minute, so a call ten seconds ahead still reads 14:30, while one a minute
// ahead reads 14:31 and one five minutes ahead 14:35.
const wp::DateTime kStart = *wp::DateTime::Parse("2027-01-02T14:30:05");

// What a test may vary about a run. A field named in the initializer replaces its default whole: a
// test that passes its own knobs no longer has the camera.answer entry unless it lists it again.
struct Planned {
    std::filesystem::path dataDir {};
    // The index of the caller whose notification opened the app, or empty for an ordinary start.
    std::optional<int> answeredAtStart {};
    std::vector<std::pair<std::string, nlohmann::json>> knobs { { "camera.answer", "none" } };
    wp::DateTime start { kStart };
    // Row i shows the caller with index i, named "Caller i", and none is locked, so tests can use
    // a row number and a name interchangeably.
    std::shared_ptr<CallVideoConfigSO> callers { Callers(3) };
};

// The call list with the platform's call alarms (the plan in the rig's data folder) and the
// scheduler, as the home scene has them; the wall clock starts at `start`.
CallOptions WithPlannedCalls(Planned planned)
{
    CallOptions options;
    options.callers = planned.callers;
    options.dataDir = planned.dataDir;
    options.knobs = planned.knobs;
    // Captured by value because the rig runs this during its own construction, after this function
    // and its parameter are gone.
    options.build = [planned](wp::test::AppSceneRig& rig) {
        // The clock comes first, so nothing built below can see another time; the alarm service
        // comes before the scheduler, so it is there as soon as the component looks for it.
        rig.rt.SetWallClockStart(planned.start);
        rig.rt.GetServices().Provide<wp::CallAlarmService>(std::make_shared<wp::EventCallAlarms>(
            rig.DataDir() / "scheduled_calls.json", rig.rt.Events(), *rig.knobs, rig.rt.Dispatcher(), planned.answeredAtStart));
        rig.rt.CreateObject("CallScheduler")->AddComponent<CallScheduler>();
    };
    return options;
}

// Opens the popup through the row's clock button, as a person would. It uses up at least half a
// virtual second, so a due time must be worked out after this call, not before.
ScheduleCallPopup* OpenChooser(CallRig& rig, size_t row)
{
    rig.Tap(rig.Row(row)->_btnSchedule->GetObject());
    auto* chooser = rig.ui->GetPopup<ScheduleCallPopup>();
    EXPECT_TRUE(chooser && chooser->IsShowing());
    // The panel pops in before it takes touches where they are aimed.
    rig.Seconds(0.5);
    return chooser;
}

// Passing an earlier Events().Next() as since leaves out what came before it; 0 takes the whole
// run. An event without an action field is skipped rather than throwing.
std::vector<nlohmann::json> Notifications(CallRig& rig, const std::string& action, int64_t since = 0)
{
    std::vector<nlohmann::json> found;
    for (auto& e : rig.rt.Events().OfKind("notification", since))
        if (e.value("action", "") == action)
            found.push_back(e);
    return found;
}

std::vector<std::string> Toasts(CallRig& rig, int64_t since = 0)
{
    std::vector<std::string> texts;
    for (auto& e : rig.rt.Events().OfKind("toast", since))
        texts.push_back(e.value("text", ""));
    return texts;
}

// Gives a null value when there is no file. Indexing null by "calls" gives null again, whose
// empty() is true and size() is 0, so a check for an empty plan also holds when nothing was
// written.
nlohmann::json StoredPlan(const std::filesystem::path& dataDir)
{
    auto text = wp::FileStore::Read(dataDir / "scheduled_calls.json");
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
}

int Ringtones(CallRig& rig, int64_t since = 0) { return static_cast<int>(rig.Sounds("id", "Old_phone_ringtone", since).size()); }

} // namespace

TEST(PlannedCall, RingsAtItsTimeWithTheClockMarkOnTheRowUntilThen)
{
    CallRig rig(WithPlannedCalls({}));
    auto* chooser = OpenChooser(rig, 1);
    // Read just before the tap, because the ten seconds count from the tap and the chooser has
    // already moved the clock.
    const wp::DateTime due = rig.rt.Now().AddSeconds(10);
    rig.Tap(chooser->_btnIn10Seconds->GetObject());
    EXPECT_FALSE(chooser->IsShowing());

    EXPECT_EQ(Toasts(rig), std::vector<std::string> { "Caller 1 will call you at 14:30" });
    auto scheduled = Notifications(rig, "schedule");
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0]["title"], "Caller 1 is calling");
    EXPECT_EQ(scheduled[0]["time"], due.ToIso());
    EXPECT_EQ(scheduled[0]["caller"], 1);
    EXPECT_TRUE(rig.Row(1)->IsScheduledShown());
    EXPECT_EQ(rig.Row(1)->_txtScheduled->GetText(), "14:30");
    EXPECT_FALSE(rig.Row(0)->IsScheduledShown());
    // The disk copy must carry the same moment as the notification, since a later run has only the
    // file to go by.
    EXPECT_EQ(StoredPlan(rig.DataDir())["calls"][0]["time"], due.ToIso());

    // The two waits bracket the due time: nothing at 9.7 seconds, ringing by 10.1.
    rig.Seconds(9.7);
    EXPECT_FALSE(rig.popup->IsShowing());
    rig.Seconds(0.4);
    ASSERT_TRUE(rig.Ringing());
    EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 1");
    EXPECT_FALSE(rig.Row(1)->IsScheduledShown());
    // A call that has rung leaves the file too, so a restart would not ring it again.
    EXPECT_TRUE(StoredPlan(rig.DataDir())["calls"].empty());
}

TEST(PlannedCall, RingsAsTheRandomCallDoesWithTheSelectCharInterstitial)
{
    // With the camera permission granted up front, no question stands between the ring and the
    // real camera picture checked below.
    CallRig rig(WithPlannedCalls({ .knobs = { { "camera.permission", "granted" } } }));
    auto* chooser = OpenChooser(rig, 2);
    rig.Tap(chooser->_btnIn10Seconds->GetObject());
    // Both positions are taken after the tap, so the button's own click is not counted against the
    // ring.
    const int64_t since = wp::Log::Next();
    const int64_t events = rig.rt.Events().Next();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Ringing(); }, 12));
    // The rig lets no interstitial fill, so this line is the evidence that one was asked for, and
    // the ring follows with no ad to close.
    EXPECT_TRUE(Logged("===Show Full Ads: select_char", since));
    EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 2");
    EXPECT_TRUE(rig.Video()->ShowsRealCam());
    EXPECT_EQ(rig.Clicks(events), 0) << "no click sound, as for the random call";
}

TEST(PlannedCall, WaitsBehindACallInProgressAndAFullScreenAd)
{
    CallRig rig(WithPlannedCalls({}));
    auto* chooser = OpenChooser(rig, 1);
    rig.Tap(chooser->_btnIn10Seconds->GetObject());
    rig.TapCall(0);
    ASSERT_TRUE(rig.Ringing());
    // Eleven seconds carry the clock past the planned call's due time while the first phone is
    // still ringing.
    rig.Seconds(11);
    // The phone still rings for the caller the user chose; the planned one waits its turn.
    EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 0");
    auto* scheduler = CallScheduler::Find();
    EXPECT_EQ(scheduler->WaitingCount(), 1u);
    EXPECT_TRUE(rig.Row(1)->IsScheduledShown()) << "the mark stays until the call comes";

    // Declining and then hiding the popup directly frees the screen at once, without waiting for
    // the call's closing steps.
    rig.Ring()->ClickDecline();
    rig.popup->OnHide();
    // An empty callback is enough to make an interstitial count as pending. The call is overdue
    // and the popup is gone by now, so the pending ad alone holds it back for these three seconds.
    AdsManagerPeer::SetPendingInterstitial(*rig.adsManager, [] { });
    rig.Seconds(3);
    EXPECT_FALSE(rig.popup->IsShowing());
    AdsManagerPeer::SetPendingInterstitial(*rig.adsManager, nullptr);
    // Two frames suffice once the ad is cleared: the waiting call is taken up from the running
    // frames and needs no new alarm.
    rig.Frames(2);
    ASSERT_TRUE(rig.Ringing());
    EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 1");
    EXPECT_EQ(scheduler->WaitingCount(), 0u);
}

TEST(PlannedCall, TheMarkOffersToCancelAndACancelledCallNeverRings)
{
    CallRig rig(WithPlannedCalls({}));
    auto* chooser = OpenChooser(rig, 2);
    rig.Tap(chooser->_btnIn1Minute->GetObject());
    // The same button on a row that already has a plan leads to the cancel panel instead of the
    // choices.
    chooser = OpenChooser(rig, 2);
    EXPECT_FALSE(chooser->_goChoices->ActiveSelf());
    EXPECT_TRUE(chooser->_goPlanned->ActiveSelf());
    EXPECT_EQ(chooser->_txtPlanned->GetText(), "Caller 2 will call you at 14:31");
    const int64_t since = rig.rt.Events().Next();
    rig.Tap(chooser->_btnCancelCall->GetObject());
    EXPECT_EQ(Notifications(rig, "cancel", since).size(), 1u);
    EXPECT_EQ(Toasts(rig, since), std::vector<std::string> { "Caller 2 will not call you" });
    EXPECT_FALSE(rig.Row(2)->IsScheduledShown());
    EXPECT_TRUE(StoredPlan(rig.DataDir())["calls"].empty());
    // Well past the minute the call was planned for, so a cancellation that left the alarm running
    // would show up as a ring.
    rig.Seconds(70);
    EXPECT_FALSE(rig.popup->IsShowing());
}

TEST(PlannedCall, OneCallPerCallerAndLockedCallersHaveNoClock)
{
    auto table = Callers(3, { false, false, true });
    CallRig rig(WithPlannedCalls({ .callers = table }));
    EXPECT_FALSE(rig.Row(2)->_btnSchedule->GetObject()->ActiveSelf());
    EXPECT_TRUE(rig.Row(1)->_btnSchedule->GetObject()->ActiveSelf());
    // Tapping where the hidden clock would be must not open the chooser for a locked caller.
    rig.Tap(rig.Row(2)->_btnSchedule->GetObject());
    EXPECT_FALSE(rig.ui->GetPopup<ScheduleCallPopup>()->IsShowing());

    auto* scheduler = CallScheduler::Find();
    scheduler->Schedule(*rig.Row(1)->Data(), kStart.AddSeconds(600));
    // A second plan for the same caller replaces the first, even when it is the earlier one: 600
    // seconds gives way to 60 and the file keeps a single entry.
    scheduler->Schedule(*rig.Row(1)->Data(), kStart.AddSeconds(60));
    auto calls = StoredPlan(rig.DataDir())["calls"];
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["time"], kStart.AddSeconds(60).ToIso());
}

TEST(PlannedCall, ATimeTodayStepsByHoursAndFiveMinutesAndAPassedTimeIsRefused)
{
    // Half an hour after 14:02:10 is 14:32:10, which is not on a five-minute mark and goes up to
    // 14:35.
    CallRig rig(WithPlannedCalls({ .start = *wp::DateTime::Parse("2027-01-02T14:02:10") }));
    auto* chooser = OpenChooser(rig, 0);
    // Half an hour ahead, on a five-minute mark.
    EXPECT_EQ(chooser->_txtTime->GetText(), "14:35");
    EXPECT_EQ(chooser->_txtAtTime->GetText(), "Call me at 14:35");
    rig.Tap(chooser->_btnMinuteUp->GetObject());
    rig.Tap(chooser->_btnHourUp->GetObject());
    EXPECT_EQ(chooser->_txtTime->GetText(), "15:40");
    // 15:40 less three hours is 12:40, which lies before the 14:02 start and so has passed today.
    for (int i = 0; i < 3; ++i)
        rig.Tap(chooser->_btnHourDown->GetObject());
    EXPECT_EQ(chooser->_txtTime->GetText(), "12:40");
    int64_t since = rig.rt.Events().Next();
    rig.Tap(chooser->_btnAtTime->GetObject());
    EXPECT_EQ(Toasts(rig, since), std::vector<std::string> { "That time has already passed today" });
    // A refusal leaves the chooser open with its time kept, so the two hour steps below go on from
    // 12:40 and reach 14:40.
    EXPECT_TRUE(chooser->IsShowing());
    EXPECT_TRUE(Notifications(rig, "schedule").empty());

    rig.Tap(chooser->_btnHourUp->GetObject());
    rig.Tap(chooser->_btnHourUp->GetObject());
    since = rig.rt.Events().Next();
    rig.Tap(chooser->_btnAtTime->GetObject());
    EXPECT_EQ(Toasts(rig, since), std::vector<std::string> { "Caller 0 will call you at 14:40" });
    EXPECT_EQ(StoredPlan(rig.DataDir())["calls"][0]["time"], "2027-01-02T14:40:00");
    // Minutes wrap within the hour's steps of the day: 23:55 + 5 minutes is 00:00.
    chooser->StepTime(-(14 * 60 + 40) - 5);
    // 14:40 is minute 880 of the day; stepping back 885 gives -5, which wraps to minute 1435.
    EXPECT_EQ(chooser->_txtTime->GetText(), "23:55");
    chooser->StepTime(5);
    EXPECT_EQ(chooser->_txtTime->GetText(), "00:00");
}

TEST(PlannedCall, ThePlanSurvivesARestartAndAKill)
{
    wp::test::TempDir kept("wp-planned");
    {
        CallRig rig(WithPlannedCalls({ .dataDir = kept.path }));
        // Due at 14:32:05. This rig's clock hardly moves afterwards, so the call is still in the
        // plan when the rig closes.
        CallScheduler::Get().Schedule(*rig.Row(0)->Data(), kStart.AddSeconds(120));
        // Killed here: what is on disk is all the next run has. Copy it before the rig quits.
        wp::test::TempDir killed("wp-killed");
        // The copy also keeps the two restarts apart: the call that rings in the second rig is
        // removed from the copied plan, and the original still holds it for the last run.
        ASSERT_TRUE(wp::FileStore::WriteAtomically(killed.path / "scheduled_calls.json",
            *wp::FileStore::Read(kept.path / "scheduled_calls.json")));
        CallRig after(WithPlannedCalls({ .dataDir = killed.path, .start = kStart.AddSeconds(60) }));
        EXPECT_TRUE(after.Row(0)->IsScheduledShown());
        // This run starts 60 seconds before the call is due, so 55 seconds stay short of it and 65
        // go past.
        after.Seconds(55);
        EXPECT_FALSE(after.popup->IsShowing());
        after.Seconds(10);
        EXPECT_TRUE(after.Ringing());
    }
    // And after a normal quit.
    CallRig restarted(WithPlannedCalls({ .dataDir = kept.path, .start = kStart.AddSeconds(100) }));
    EXPECT_TRUE(restarted.Row(0)->IsScheduledShown());
    // Twenty seconds remain at this start, so 25 are enough.
    restarted.Seconds(25);
    EXPECT_TRUE(restarted.Ringing());
}

TEST(PlannedCall, ACallMoreThanTenMinutesLateIsDroppedAndAClockSetBackNeverRingsTwice)
{
    wp::test::TempDir data("wp-planned");
    {
        CallRig rig(WithPlannedCalls({ .dataDir = data.path }));
        CallScheduler::Get().Schedule(*rig.Row(0)->Data(), kStart.AddSeconds(30));
        CallScheduler::Get().Schedule(*rig.Row(1)->Data(), kStart.AddSeconds(400));
    }
    // The next start comes 11 minutes after the first call was due, 5 after the second.
    const int64_t since = wp::Log::Next();
    // The start is at 690 seconds: the call due at 30 is 660 late, over the limit of 600, and the
    // one due at 400 is 290 late and still rings.
    CallRig rig(WithPlannedCalls({ .dataDir = data.path, .start = kStart.AddSeconds(30 + 660) }));
    EXPECT_TRUE(Logged("The call of Caller 0 planned for 2027-01-02T14:30:35 is dropped", since));
    ASSERT_TRUE(rig.Ringing());
    EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 1");
    rig.Ring()->ClickDecline();
    rig.popup->OnHide();

    const int64_t rung = rig.rt.Events().Next();
    // Back at the first start time, the clock passes both due times again within 700 seconds;
    // neither the dropped call nor the one that rang may come back.
    rig.rt.SetWallClockStart(kStart);
    rig.Seconds(700);
    EXPECT_EQ(Ringtones(rig, rung), 0);
    EXPECT_FALSE(rig.popup->IsShowing());
}

TEST(PlannedCall, ADamagedPlanIsKeptAsideAndLoggedAndANewOneStarts)
{
    wp::test::TempDir data("wp-planned");
    // JSON cut off in the middle of an entry, as an interrupted write would leave it.
    ASSERT_TRUE(wp::FileStore::WriteAtomically(data.path / "scheduled_calls.json", "{\"calls\": [{\"caller\": 1, \"time\": \"soon\""));
    // Taken before the rig is built, because the plan is read while the scene starts.
    const int64_t since = wp::Log::Next();
    CallRig rig(WithPlannedCalls({ .dataDir = data.path }));
    EXPECT_TRUE(Logged("cannot be read", since));
    // The set-aside file holds the unreadable text byte for byte, and the new plan below starts
    // with only the new call.
    EXPECT_EQ(*wp::FileStore::Read(data.path / "scheduled_calls.json.damaged"), "{\"calls\": [{\"caller\": 1, \"time\": \"soon\"");
    CallScheduler::Get().Schedule(*rig.Row(1)->Data(), kStart.AddSeconds(30));
    EXPECT_EQ(StoredPlan(data.path)["calls"].size(), 1u);
}

// One reaction to the posted notification: the scripted answer, how long to wait after the post
// was checked, and what must then be true. With rings and missed both false, the notification is
// still waiting for an answer.
struct BackgroundCase {
    const char* answer;
    double seconds;
    bool rings;
    bool missed;
};

class PlannedCallInTheBackground : public ::testing::TestWithParam<BackgroundCase> { };

TEST_P(PlannedCallInTheBackground, IsPostedAndTheAnswerDecidesBetweenTheRingAndAMissedCall)
{
    const auto c = GetParam();
    CallRig rig(WithPlannedCalls({ .knobs = { { "camera.permission", "granted" }, { "notification.answer", c.answer } } }));
    auto* chooser = OpenChooser(rig, 1);
    rig.Tap(chooser->_btnIn10Seconds->GetObject());
    // The app goes to the background before the call is due, so it is posted as a notification
    // instead of ringing in the popup.
    rig.rt.Pause(true);
    const int64_t since = rig.rt.Events().Next();
    const int64_t logged = wp::Log::Next();
    rig.Seconds(10.5);
    auto posted = Notifications(rig, "post", since);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["title"], "Caller 1 is calling");
    // The post is already about half a second old here, so the unanswered cases look at it about
    // 59.5 and 61.5 seconds after it appeared, on either side of the moment it turns into a missed
    // call.
    rig.Seconds(c.seconds);
    EXPECT_EQ(rig.Ringing(), c.rings);
    if (c.rings) {
        // Answered: straight into the ringing call, no interstitial first.
        EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 1");
        EXPECT_FALSE(Logged("select_char", logged));
    }
    rig.rt.Pause(false);
    // Redraws the rows from the current plan, so the missed mark can be checked right after the
    // return.
    rig.screen->RefreshUI();
    EXPECT_EQ(rig.Row(1)->_goMissed->ActiveSelf(), c.missed);
    EXPECT_EQ(StoredPlan(rig.DataDir())["missed"].size(), c.missed ? 1u : 0u);
    if (c.missed) {
        // Calling the caller back clears the mark.
        rig.TapCall(1);
        EXPECT_FALSE(rig.Row(1)->_goMissed->ActiveSelf());
        EXPECT_TRUE(StoredPlan(rig.DataDir())["missed"].empty());
    }
}

// The name generator cuts seconds to whole numbers, so 0.2 becomes "answerAfter0s". Names must
// stay unique within the suite: two cases with the same answer need different whole seconds.
INSTANTIATE_TEST_SUITE_P(Answers, PlannedCallInTheBackground,
    ::testing::Values(BackgroundCase { "answer", 0.2, true, false }, BackgroundCase { "decline", 0.2, false, true },
        BackgroundCase { "none", 59, false, false }, BackgroundCase { "none", 61, false, true }),
    [](const auto& info) { return std::string(info.param.answer) + "After" + std::to_string(static_cast<int>(info.param.seconds)) + "s"; });

TEST(PlannedCall, AnAnsweredNotificationOpensTheAppOnTheRingingCallWithoutIntroOrInterstitial)
{
    wp::test::TempDir data("wp-planned");
    {
        // An earlier run put the clips into the store.
        CallRig first(WithPlannedCalls({ .dataDir = data.path }));
    }
    // Taken before the rig is built, so an interstitial asked for during the start would be found
    // too.
    const int64_t since = wp::Log::Next();
    // Nothing was planned in the first run, so the call to Caller 2 comes from the answered
    // notification alone.
    CallRig rig(WithPlannedCalls({ .dataDir = data.path, .answeredAtStart = 2,
        .knobs = { { "camera.permission", "granted" } } }));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.popup->IsShowing(); }, 3));
    EXPECT_TRUE(rig.Ringing());
    EXPECT_EQ(rig.Ring()->_txtName->GetText(), "Caller 2");
    EXPECT_TRUE(rig.screen->IsShowing());
    EXPECT_FALSE(rig.ui->GetScreen<HomeScreen>()->IsShowing());
    auto* intro = rig.ui->GetPopupNamed("IntroPopup");
    // The intro may never have been created in this run, which is as good as being hidden.
    EXPECT_TRUE(!intro || !intro->IsShowing());
    EXPECT_FALSE(Logged("select_char", since));
}

TEST(PlannedCall, TheToastAndTheNotificationSpeakThePersonsLanguage)
{
    CallRig rig(WithPlannedCalls({}));
    // Switched before the chooser opens, so its title and the texts stored with the call are made
    // in the new language.
    ASSERT_TRUE(rig.rt.GetServices().Get<wp::Localization>().SetCurrentLanguage("Vietnamese"));
    auto* chooser = OpenChooser(rig, 0);
    EXPECT_EQ(chooser->_txtTitle->GetText(), "Khi nào Caller 0 gọi cho bạn?");
    rig.Tap(chooser->_btnIn5Minutes->GetObject());
    EXPECT_EQ(Toasts(rig), std::vector<std::string> { "Caller 0 sẽ gọi cho bạn lúc 14:35" });
    auto call = StoredPlan(rig.DataDir())["calls"][0];
    // The stored entry carries finished, translated texts, not keys, so a plan keeps the language
    // it was made in.
    EXPECT_EQ(call["title"], "Caller 0 đang gọi");
    EXPECT_EQ(call["answer"], "Trả lời");
    EXPECT_EQ(call["decline"], "Từ chối");
}
