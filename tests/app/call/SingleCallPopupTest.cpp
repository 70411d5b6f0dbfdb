/*
 * Plays a phone call from the tap on a caller to the closed popup and checks what the user would
 * see and hear on the way. Each test builds its own rig, whose knobs set the camera's permission
 * and devices, then taps a call and moves time on by frames or seconds. Control passes from the
 * ringing step to the video step, or on a decline straight to the ended one. Results are read from
 * the steps' own fields and from the rig's event stream, where a mark taken beforehand separates
 * new events from earlier ones.
 */
#include "tests/app/call/CallRig.h"

#include "app/ads/RateUsPopup.h"
#include "app/home/GameController.h"
#include "app/home/HomeScreen.h"
#include "app/video/VideoController.h"
#include "engine/core/Object.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/CameraPicture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransformUtility.h"

using namespace calltest;

namespace {

// A call list whose calls need no download; the camera as the test's knobs say.
CallRig Granted(std::vector<std::pair<std::string, nlohmann::json>> more = {})
{
    // The grant goes in first and the test's own knobs follow in the order given, so a test lists
    // just what differs from a phone with the camera allowed.
    std::vector<std::pair<std::string, nlohmann::json>> knobs { { "camera.permission", "granted" } };
    knobs.insert(knobs.end(), more.begin(), more.end());
    return CallRig({ .callers = Callers(3), .knobs = knobs });
}

// Horizontal place relative to the button's anchor: Decline comes in from the negative side,
// Accept from the positive one.
float X(wp::Button* button) { return button->GetObject()->GetTransform().anchoredPosition.x; }

} // namespace

// ---------------------------------------------------------------- ringing

TEST(PhoneRing, RingsAtOnceWithALoopingRingtoneAndPulsesEveryThreeSeconds)
{
    CallRig rig = Granted();
    // Marked before the tap, so that the ringtone and the first pulse, which come with the ringing
    // itself, fall inside the count.
    const int64_t since = rig.rt.Events().Next();
    rig.TapCall(0);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Ringing(); }, 1));
    EXPECT_EQ(rig.controller->CurrentMode(), GameMode::Call);
    auto rings = rig.Sounds("id", "Old_phone_ringtone", since);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_TRUE(rings[0]["loop"].get<bool>());
    auto pulses = [&] { return rig.Count("haptic", "type", "Success", since); };
    auto torchOn = [&] { return rig.Count("torch", "on", true, since); };
    EXPECT_EQ(pulses(), 1);
    EXPECT_EQ(torchOn(), 1);
    // Just past the half second of light, so the first torch-off must be in the stream by now.
    rig.Seconds(0.6);
    EXPECT_EQ(rig.Count("torch", "on", false, since), 1) << "each pulse lights the torch for half a second";
    rig.Seconds(2.3); // 2.9 s after the first pulse
    EXPECT_EQ(pulses(), 1);
    // Now 3.1 s after the first pulse: the second is due at 3 s, and together with the check at
    // 2.9 s this pins the interval from both sides.
    rig.Seconds(0.2);
    EXPECT_EQ(pulses(), 2);
    EXPECT_EQ(torchOn(), 2);
    // At 6.1 s the pulses of 0, 3 and 6 s have happened.
    rig.Seconds(3);
    EXPECT_EQ(pulses(), 3);
    // No time limit: the phone rings until answered.
    rig.Seconds(30);
    EXPECT_TRUE(rig.Ringing());
    // 36.1 s after the first pulse: one at 0 s and twelve more at 3, 6, up to 36 s make 13.
    EXPECT_EQ(pulses(), 13);
}

// The first half checks the ends of the slide, the second its curve. The step is shown and hidden
// directly there, because the point is that showing it again resets the buttons.
TEST(PhoneRing, TheAnswerButtonsSlideInFromTheSidesOverTwoSeconds)
{
    CallRig rig = Granted();
    rig.TapCall(0);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Ringing(); }, 1));
    auto* ring = rig.Ring();
    // The tap's second frame has already moved them a little.
    EXPECT_LT(X(ring->_btnDecline.Get()), -950);
    EXPECT_GT(X(ring->_btnAccept.Get()), 950);
    EXPECT_FLOAT_EQ(ring->_btnAccept->GetObject()->GetTransform().anchoredPosition.y, PhoneRingStep::kButtonY);
    // A little over the two seconds, so the slide has finished and the exact rest position can be
    // compared.
    rig.Seconds(2.05);
    EXPECT_FLOAT_EQ(X(ring->_btnDecline.Get()), -PhoneRingStep::kButtonRestX);
    EXPECT_FLOAT_EQ(X(ring->_btnAccept.Get()), PhoneRingStep::kButtonRestX);
    // A second ringing starts from the sides again, halfway there after one second (OutQuad).
    ring->SetShow(false);
    ring->SetShow(true);
    // Read before any frame has run: showing the step must put the button back at its start by
    // itself, or it would flash at its old resting place.
    EXPECT_FLOAT_EQ(X(ring->_btnAccept.Get()), PhoneRingStep::kButtonStartX);
    rig.Frames(1);
    rig.Seconds(1);
    // Half of the time gives an OutQuad progress of 1 - 0.5 * 0.5 = 0.75, so the button has
    // covered 577.5 of its 770 units and stands near 422.5. The tolerance takes in the extra frame
    // run before the second.
    EXPECT_NEAR(X(ring->_btnAccept.Get()), 1000 - 770 * 0.75f, 15);
}

// The camera question stays unanswered here, so declining has to work without a permission
// decision.
TEST(PhoneRing, DeclineEndsTheCallWithoutAVideoAndBringsTheListsSlotsBack)
{
    CallRig rig({ .callers = Callers(3), .knobs = { { "camera.answer", "none" } } });
    const int64_t since = rig.rt.Events().Next();
    rig.TapCall(0);
    // Waits out the two-second slide, so that Decline has come to rest before it is tapped.
    rig.Seconds(2.1);
    rig.Tap(rig.Ring()->_btnDecline->GetObject());
    EXPECT_TRUE(rig.Ended()->IsShown());
    EXPECT_FALSE(rig.Ring()->IsShown());
    // Leaving the step has to stop the pulses as well as the sound, or the phone would go on
    // buzzing behind the ended step.
    EXPECT_FALSE(rig.Ring()->IsPulsing());
    EXPECT_EQ(rig.EndCallSounds(since), 1);
    EXPECT_EQ(rig.Sounds("id", "Old_phone_ringtone", since, "stop").size(), 1u);
    EXPECT_TRUE(rig.rt.Events().OfKind("video", since).empty() || rig.Count("video", "action", "play", since) == 0);
    for (auto* slot : rig.screen->nativeAdsList)
        EXPECT_TRUE(slot->ActiveSelf());
    // The decoder is checked after the popup has closed, not at the decline.
    rig.Tap(rig.Ended()->_btnClose->GetObject());
    EXPECT_FALSE(rig.popup->IsShowing());
    EXPECT_FALSE(rig.Video()->_videoController->Player()->IsPrepared()) << "a declined call leaves no decoder behind";
}

// ---------------------------------------------------------------- the call

TEST(VideoCall, AcceptPlaysTheClipWithTheLiveInsetAndTheClipsEndEndsTheCall)
{
    CallRig rig = Granted();
    rig.TapCall(0);
    // Taken after the tap on the list, so the one click counted below is that of accepting.
    const int64_t since = rig.rt.Events().Next();
    // The ringing screen's MREC in the middle of the screen must not stay over the caller's face.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsMRecVisible(); }, 3));
    rig.Accept();
    EXPECT_FALSE(rig.ads->IsMRecVisible());
    auto* video = rig.Video();
    EXPECT_TRUE(video->IsShown());
    EXPECT_FALSE(rig.Ring()->IsShown());
    EXPECT_EQ(rig.Clicks(since), 1);
    EXPECT_EQ(rig.Timer(), "00:00");
    ASSERT_TRUE(video->WebcamTexture());
    EXPECT_TRUE(video->WebcamTexture()->IsPlaying());
    // The inset starts on the front camera, which is device 1 in the rig's usual pair.
    EXPECT_EQ(video->WebcamTexture()->DeviceName(), "Front Camera");
    EXPECT_EQ(video->_camDisplay->Texture(), video->WebcamTexture());
    EXPECT_FALSE(video->_alternativeCamDisplay->ActiveSelf());
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Count("video", "action", "play", since) > 0; }, 2));

    // The clip is left to run out by itself; 15 s is just an upper limit for the wait.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Ended()->IsShown(); }, 15));
    EXPECT_EQ(rig.Count("video", "action", "ended", since), 1);
    // No button was tapped to hang up, so this single sound comes from the clip's end passing
    // through the same ending as a hang-up.
    EXPECT_EQ(rig.EndCallSounds(since), 1);
    EXPECT_FALSE(video->IsShown());
    EXPECT_FALSE(video->_videoController->Player()->IsPlaying());
    EXPECT_FALSE(video->_videoController->Player()->IsPrepared()) << "the clip's decoder is let go after the call";
    EXPECT_EQ(video->_videoController->Player()->BufferedPictureBytes(), 0u);
    EXPECT_EQ(video->_videoController->Player()->Texture()->Frame(), nullptr) << "and its last picture";
    // The user's camera does not go on filming behind the ended call.
    EXPECT_FALSE(video->WebcamTexture());
    EXPECT_EQ(rig.Sounds("id", "hang_up_sound", since).size(), 1u);
}

// A call can be ended from two sides, the button and the clip. Whichever comes second must find
// the call over, and must not repeat the sounds or disturb the ended step.
TEST(VideoCall, HangUpEndsTheCallOnceEvenWhenTheClipEndsInTheSameFrame)
{
    CallRig rig = Granted();
    rig.TapCall(0);
    rig.Accept();
    rig.Seconds(1);
    const int64_t since = rig.rt.Events().Next();
    rig.Tap(rig.Video()->_btnClose->GetObject());
    EXPECT_TRUE(rig.Ended()->IsShown());
    // The end of the clip arriving now (or a second tap) finds the call over.
    rig.Video()->ClickClose();
    // Long enough for a late ending to show itself; the counts below must still be one.
    rig.Seconds(10);
    EXPECT_EQ(rig.EndCallSounds(since), 1);
    EXPECT_EQ(rig.Sounds("id", "hang_up_sound", since).size(), 1u);
    EXPECT_TRUE(rig.Ended()->IsShown());
}

// The parameter is the frame rate in frames per second.
class CallTimer : public ::testing::TestWithParam<int> { };

// The label must follow elapsed time and not a number of frames, so the same three moments are
// checked at a low and a high rate.
TEST_P(CallTimer, ShowsTheTimeSinceTheCallBeganAtAnyFrameRate)
{
    CallRig rig = Granted();
    rig.TapCall(0);
    rig.Accept();
    // Hold the call open: a clip that never ends (a missing file) keeps the step up.
    rig.Video()->_videoController->StopVideo();
    rig.Video()->_videoController->RemoveEndedAction();
    const double fps = GetParam();
    // Steps whole frames of 1 / fps. Adding 0.5 before the cast rounds to the nearest count, so a
    // product that lands a hair under a whole number does not lose a frame: 9.5 s is 285 frames at
    // 30 and 1368 at 144.
    auto run = [&](double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * fps + 0.5); i < n; ++i)
            rig.rt.Step(1.0 / fps);
    };
    // Half a second in, the label still shows zero, as it counts whole seconds.
    run(0.5);
    EXPECT_EQ(rig.Timer(), "00:00");
    // 0.5 + 9.5 makes 10 s; the 55 s after that make 65 s, which has to carry into the minutes as
    // 01:05.
    run(9.5);
    EXPECT_EQ(rig.Timer(), "00:10");
    run(55);
    EXPECT_EQ(rig.Timer(), "01:05");
}

// The suffix names the runs 30fps and 144fps, so a failure tells which rate broke.
INSTANTIATE_TEST_SUITE_P(Fps, CallTimer, ::testing::Values(30, 144), [](const auto& info) { return std::to_string(info.param) + "fps"; });

// The index goes 1, 0, 1. The horizontal scale has to change with it, since a scale left over from
// the other camera would show the picture the wrong way round.
TEST(VideoCall, RotateMovesBetweenTheTwoCamerasMirroringOnlyDeviceZero)
{
    CallRig rig = Granted();
    rig.TapCall(0);
    rig.Accept();
    auto* video = rig.Video();
    // Looked up afresh on each call, because rotating changes it.
    auto scale = [&] { return video->_camDisplay->GetObject()->GetTransform().localScale; };
    EXPECT_EQ(video->WebcamIndex(), 1);
    EXPECT_FLOAT_EQ(scale().x, 1);
    // The picture's rows arrive top down: no vertical flip.
    EXPECT_FLOAT_EQ(scale().y, 1);
    rig.Tap(video->_btnRotateCam->GetObject());
    EXPECT_EQ(video->WebcamIndex(), 0);
    EXPECT_EQ(video->WebcamTexture()->DeviceName(), "Back Camera");
    EXPECT_FLOAT_EQ(scale().x, -1);
    rig.Tap(video->_btnRotateCam->GetObject());
    EXPECT_EQ(video->WebcamIndex(), 1);
    EXPECT_EQ(video->WebcamTexture()->DeviceName(), "Front Camera");
}

// With a single device there is no index 1 to start on, so the inset falls back to 0, and rotating
// from 0 must not step to a device that does not exist.
TEST(VideoCall, WithOneCameraTheInsetUsesItAndRotateStaysOnIt)
{
    CallRig rig = Granted({ { "camera.devices", nlohmann::json::array({ "Webcam" }) }, { "camera.mirrored", true } });
    rig.TapCall(0);
    rig.Accept();
    auto* video = rig.Video();
    EXPECT_EQ(video->WebcamIndex(), 0);
    ASSERT_TRUE(video->WebcamTexture());
    EXPECT_EQ(video->WebcamTexture()->DeviceName(), "Webcam");
    // A picture that says its rows come bottom up is turned the right way.
    EXPECT_FLOAT_EQ(video->_camDisplay->GetObject()->GetTransform().localScale.y, -1);
    rig.Tap(video->_btnRotateCam->GetObject());
    EXPECT_EQ(video->WebcamIndex(), 0);
    EXPECT_EQ(video->WebcamTexture()->DeviceName(), "Webcam");
}

TEST(VideoCall, TheInsetShowsTheCameraOnceOneIsThereAndTheButtonSaysWhatTheInsetShows)
{
    // Allowed, but the phone reports no camera when the call starts (a desktop camera that
    // comes up late): the inset says the camera is off, and so does the button.
    CallRig rig = Granted({ { "camera.devices", nlohmann::json::array() } });
    rig.TapCall(0);
    rig.Accept();
    auto* video = rig.Video();
    // Gives the step a few frames to look for a camera and find none.
    rig.Seconds(0.1);
    EXPECT_FALSE(video->WebcamTexture());
    EXPECT_FALSE(video->_camDisplay->GetObject()->ActiveSelf());
    EXPECT_FALSE(video->_iconCamOn->ActiveSelf()) << "no picture: the button is not on";
    EXPECT_TRUE(video->_iconCamOff->ActiveSelf());
    // The note is a sibling of the camera picture, not its child, so it can be visible while the
    // picture's object is switched off.
    wp::Object* note = video->_camDisplay->GetObject()->Parent()->FindChild("CamOff");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->ActiveInHierarchy()) << "the inset says the camera is off";

    // The camera turns up: within a second the inset shows it and the button is on.
    rig.knobs->Set("camera.devices", nlohmann::json::array({ "Front", "Back" }));
    // The step looks again about once a second during the call; 1.1 s covers one such look.
    rig.Seconds(1.1);
    ASSERT_TRUE(video->WebcamTexture());
    EXPECT_TRUE(video->WebcamTexture()->IsPlaying());
    EXPECT_TRUE(video->_camDisplay->GetObject()->ActiveSelf());
    EXPECT_FALSE(video->_alternativeCamDisplay->ActiveSelf());
    EXPECT_TRUE(video->_iconCamOn->ActiveSelf());
    EXPECT_FALSE(video->_iconCamOff->ActiveSelf());
    EXPECT_FALSE(note->ActiveSelf()) << "no \"Camera is off\" under a live camera, even before its first frame";
}

// Switching the camera off must give up the device and not merely hide the picture. The microphone
// switch has no such effect on the call: the clip plays on.
TEST(VideoCall, TheCameraSwitchReleasesTheCameraAndTheMicrophoneSwitchOnlySwapsIcons)
{
    CallRig rig = Granted();
    rig.TapCall(0);
    rig.Accept();
    auto* video = rig.Video();
    // The step hands out no texture once the camera is off, so the first one is kept here to ask
    // whether it has stopped.
    auto first = video->WebcamTexture();
    rig.Tap(video->_btnCamOnOff->GetObject());
    EXPECT_TRUE(video->IsCamOff());
    EXPECT_FALSE(video->_camDisplay->GetObject()->ActiveSelf());
    EXPECT_TRUE(video->_iconCamOff->ActiveSelf());
    EXPECT_FALSE(video->_iconCamOn->ActiveSelf());
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_FALSE(video->WebcamTexture());
    rig.Tap(video->_btnCamOnOff->GetObject());
    EXPECT_TRUE(video->_camDisplay->GetObject()->ActiveSelf());
    EXPECT_TRUE(video->_iconCamOn->ActiveSelf());
    // Switching on again has to end with a playing texture, as the earlier one was let go.
    ASSERT_TRUE(video->WebcamTexture());
    EXPECT_TRUE(video->WebcamTexture()->IsPlaying());

    rig.Tap(video->_btnMicOnOff->GetObject());
    EXPECT_TRUE(video->IsMicOff());
    EXPECT_TRUE(video->_iconMicOff->ActiveSelf());
    EXPECT_FALSE(video->_iconMicOn->ActiveSelf());
    EXPECT_TRUE(video->_videoController->Player()->IsPlaying());
    rig.Tap(video->_btnMicOnOff->GetObject());
    EXPECT_TRUE(video->_iconMicOn->ActiveSelf());
}

// The knob changes without any dialog being answered, so the step has to notice the permission by
// itself, and it may do so just while the call is on.
TEST(VideoCall, ThePermissionGrantedWhileRingingBringsTheLiveCameraToTheCallButNothingOpensItOutsideACall)
{
    CallRig rig({ .callers = Callers(3), .knobs = { { "camera.answer", "none" } } });
    rig.TapCall(0);
    auto* video = rig.Video();
    EXPECT_FALSE(video->ShowsRealCam());
    rig.Seconds(1);
    // Nothing polls while the phone rings.
    rig.knobs->Set("camera.permission", "granted");
    rig.Seconds(2);
    EXPECT_FALSE(video->WebcamTexture());
    rig.Accept();
    // One frame is enough: the permission is picked up as the call starts, without a second's
    // wait.
    rig.Frames(1);
    EXPECT_TRUE(video->ShowsRealCam());
    ASSERT_TRUE(video->WebcamTexture());
    EXPECT_FALSE(video->_alternativeCamDisplay->ActiveSelf());

    // Placeholder call, permission granted only after it: the ended step opens nothing.
    rig.Tap(video->_btnClose->GetObject());
    // Puts the ended call back to its placeholder state while the permission stands granted. A
    // step that still looked for the camera would open it within the 3 s that follow.
    video->SetShowRealCam(false);
    rig.Seconds(3);
    EXPECT_FALSE(video->WebcamTexture());
    EXPECT_FALSE(video->ShowsRealCam());
}

// The placeholder takes the place of the live picture, so the camera switch must hide it too,
// while rotating leaves the index at its starting value of 1.
TEST(VideoCall, WithoutThePermissionThePlaceholderStandsInAndRotateDoesNothing)
{
    CallRig rig({ .callers = Callers(3), .knobs = { { "camera.answer", "none" } } });
    rig.TapCall(0);
    rig.Accept();
    auto* video = rig.Video();
    EXPECT_TRUE(video->_alternativeCamDisplay->ActiveSelf());
    EXPECT_FALSE(video->_camDisplay->GetObject()->ActiveSelf());
    rig.Tap(video->_btnRotateCam->GetObject());
    EXPECT_EQ(video->WebcamIndex(), 1);
    rig.Tap(video->_btnCamOnOff->GetObject());
    EXPECT_FALSE(video->_alternativeCamDisplay->ActiveSelf());
    // Counted without a mark, so the pulses of the ringing are included.
    EXPECT_EQ(rig.Count("torch", "on", true), 0) << "no torch without the permission";
}

// The checks fall at about 0.1, 2.9, 3.4 and 3.55 s after the call began: full, still full,
// fading, gone. Taps are refused only once the fade is complete.
TEST(VideoCall, TheControlsFadeOutThreeSecondsAfterTheLastTouchAndComeBackWithATouch)
{
    CallRig rig = Granted();
    rig.TapCall(0);
    rig.Accept();
    auto* video = rig.Video();
    // The first image of the list stands for the whole group, which fades together.
    auto alpha = [&] { return video->_uiImageList.front()->GetColor().a; };
    auto clickable = [&] { return video->_btnClose->Interactable(); };
    rig.Seconds(0.1);
    EXPECT_FLOAT_EQ(alpha(), 1);
    rig.Seconds(2.8);
    EXPECT_FLOAT_EQ(alpha(), 1);
    EXPECT_TRUE(clickable());
    // About 3.4 s in, so the fade that began after 3 s is under way but not finished.
    rig.Seconds(0.5);
    EXPECT_GT(alpha(), 0);
    EXPECT_LT(alpha(), 1);
    EXPECT_TRUE(clickable()) << "still clickable while fading";
    rig.Seconds(0.15);
    EXPECT_FLOAT_EQ(alpha(), 0);
    EXPECT_FALSE(clickable());
    // A touch on a faded button reaches the picture behind it and brings the controls back.
    const int64_t since = rig.rt.Events().Next();
    rig.Tap(video->_btnClose->GetObject());
    EXPECT_TRUE(video->IsShown());
    // The tap landed where hang-up is, yet no end sound was played: the faded button did not take
    // it.
    EXPECT_EQ(rig.EndCallSounds(since), 0);
    rig.Seconds(0.1);
    EXPECT_FLOAT_EQ(alpha(), 1);
    EXPECT_TRUE(clickable());
}

// ---------------------------------------------------------------- the ended step

TEST(CallEnded, CloseSavesTheFirstCallCountsItAndArmsTheRandomCall)
{
    CallRig rig = Granted();
    rig.TapCall(0);
    rig.Accept();
    rig.Tap(rig.Video()->_btnClose->GetObject());
    const int64_t since = rig.rt.Events().Next();
    // Log lines have their own numbering, separate from the events', so a second mark is needed.
    const int64_t logs = wp::Log::Next();
    // Hanging up alone does not count the call as done; that waits for the close.
    EXPECT_FALSE(rig.User().IsDoneVideoCall);
    rig.Tap(rig.Ended()->_btnClose->GetObject());
    EXPECT_FALSE(rig.popup->IsShowing());
    EXPECT_TRUE(rig.User().IsDoneVideoCall);
    EXPECT_TRUE(Logged("===Show Full Ads: close_call", logs));
    // RATE_US holds the number of closed calls and goes up after the closing ads are dealt with,
    // so the wait is for the number and not for a fixed time.
    ASSERT_TRUE(rig.RunClosingAds([&] { return rig.rt.Prefs().GetInt("RATE_US") == 1; }));
    EXPECT_EQ(rig.Sounds("id", "hang_up_sound", since, "stop").size(), 1u);
    EXPECT_TRUE(rig.rt.Prefs().HasKey("done_ads"));
    // Closing is the moment the random incoming call is armed.
    EXPECT_EQ(CountLogged("=========================== TimerNewRandomCall", logs), 1);
    EXPECT_TRUE(rig.screen->IsRandomCallArmed());
    // Nobody taps a caller this time: the armed call has to be ringing by 25.2 s.
    rig.Seconds(25.2);
    EXPECT_TRUE(rig.Ringing());
}

// Goes on to a fourth call, to show that the prompt comes at the third and not from the third
// onwards.
TEST(CallEnded, OnlyTheThirdClosedCallAsksForARating)
{
    // With interstitials: the count comes once the "close_call" one has been closed.
    CallRig rig = Granted({ { "ads.interstitial.fill", true } });
    for (int call = 1; call <= 4; ++call) {
        // The previous close armed a random call, which could ring in the middle of this round and
        // upset the count.
        rig.screen->StopRandomCall();
        rig.TapCall(0);
        // From the second close on, the "close_call" interstitial may show: close it.
        ASSERT_TRUE(rig.RunClosingAds([&] { return rig.Ringing(); })) << "call " << call;
        // The click handlers are called directly, so the round need not wait for the buttons to
        // slide in.
        rig.Ring()->ClickDecline();
        rig.Ended()->ClickClose();
        ASSERT_TRUE(rig.RunClosingAds([&] { return rig.rt.Prefs().GetInt("RATE_US") == call; })) << "call " << call;
        auto* rate = rig.ui->GetPopup<RateUsPopup>();
        // The popup may not exist before its first showing, hence the null test; a missing one
        // counts as not shown.
        EXPECT_EQ(rate && rate->IsShowing(), call == 3) << "call " << call;
        if (rate && rate->IsShowing())
            rate->OnHide();
    }
}

TEST(CallEnded, TheRatingPromptOverTheCallListCanBeAnsweredBesideItsMrec)
{
    CallRig rig = Granted();
    // Three closed calls are the shortest way to a real prompt over the call list.
    for (int call = 1; call <= 3; ++call) {
        rig.screen->StopRandomCall();
        rig.TapCall(0);
        ASSERT_TRUE(rig.RunClosingAds([&] { return rig.Ringing(); })) << "call " << call;
        rig.Ring()->ClickDecline();
        rig.Ended()->ClickClose();
        ASSERT_TRUE(rig.RunClosingAds([&] { return rig.rt.Prefs().GetInt("RATE_US") == call; })) << "call " << call;
    }
    auto* rate = rig.ui->GetPopup<RateUsPopup>();
    ASSERT_TRUE(rate && rate->IsShowing());
    // The call list's MREC, drawn over every view.
    rig.adsManager->ShowMRECsCustom();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsMRecVisible(); }, 3));
    rig.Seconds(0.6);
    // Touches go to the top-most element: the stars, the rate and the later button are all clear of it.
    rig.Tap(rate->_btnArray[3]->GetObject());
    // The index in the array is the rating itself: button 3 gives 3, not 4.
    EXPECT_EQ(rate->_rateCount, 3);
    rig.Seconds(0.6);
    ASSERT_TRUE(rate->_btnRate->IsInteractable());
    // The rectangle can be read because the MREC was seen to be visible above.
    wp::Rect mrec = *rig.ads->MRecRect();
    // Canvas y grows downwards, so y + h is a button's lower edge, which may touch the MREC's top
    // but not pass it.
    for (wp::Button* button : { rate->_btnRate.Get(), rate->_btnLater.Get() })
        EXPECT_LE(wp::RectTransformUtility::CanvasRect(*button->GetObject()).y
                + wp::RectTransformUtility::CanvasRect(*button->GetObject()).h, mrec.y) << button->GetObject()->Name();
    rig.Tap(rate->_btnRate->GetObject());
    rig.Seconds(1.2);
    EXPECT_FALSE(rate->IsShowing());
}

// Follows one MREC through opening, collapsing and opening again, with the call held open all the
// while.
TEST(VideoCall, WhileTheCollapsibleMrecIsOpenTheControlsRiseAboveItAndHangUpStillWorks)
{
    CallRig rig = Granted();
    // The parent of hang-up holds the controls that move together, so its rectangle shows the
    // lift.
    auto* controls = rig.Video()->_btnClose->GetObject()->Parent();
    // Measured before the call starts, as the place the controls must come back to.
    const wp::Rect atRest = wp::RectTransformUtility::CanvasRect(*controls);
    rig.TapCall(0);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Ringing(); }, 1));
    rig.Seconds(PhoneRingStep::kSlideSeconds + 0.1);
    // Checked first, because the opening tested below needs a loaded MREC; without it the failure
    // would point at the controls.
    ASSERT_TRUE(rig.adsManager->IsMrecLoaded());
    // Accepted as a person would, leaving the collapsible MREC open.
    rig.Tap(rig.Ring()->_btnAccept->GetObject());
    ASSERT_TRUE(rig.Video()->IsShown());
    // Hold the call open: a clip that never ends keeps the step up.
    rig.Video()->_videoController->RemoveEndedAction();
    rig.Video()->_videoController->StopVideo();
    rig.Seconds(0.5);
    auto* collap = &MRECCollapManager::Get();
    ASSERT_TRUE(collap->IsOpen()) << "the call opens the collapsible MREC ";
    const wp::Rect lifted = wp::RectTransformUtility::CanvasRect(*controls);
    // The lower edge of the lifted controls must lie at or above the top of the area the MREC
    // covers.
    EXPECT_LE(lifted.y + lifted.h, MRECCollapManager::CoveredTop());
    // Hang-up keeps a finger's width (16 dp, 48 units: 24 pixels at 540 × 960) from the MREC's
    // close button next to it.
    rig.Seconds(0.3);
    const wp::Rect hangUp = wp::RectTransformUtility::CanvasRect(*rig.Video()->_btnClose->GetObject());
    const wp::Rect close = wp::RectTransformUtility::CanvasRect(*collap->CloseButton()->GetObject());
    EXPECT_GE(close.y - (hangUp.y + hangUp.h), 48);
    // A smaller y is higher on the canvas.
    EXPECT_LT(lifted.y, atRest.y);
    rig.Seconds(MRECCollapManager::LifeTime());
    EXPECT_FALSE(collap->IsOpen());
    EXPECT_EQ(wp::RectTransformUtility::CanvasRect(*controls).y, atRest.y) << "back once it collapsed";
    // The reload time counts from the opening, and the life time of it has already gone by, so the
    // remainder is waited for with half a second to spare.
    rig.Seconds(MRECCollapManager::ReloadTime() - MRECCollapManager::LifeTime() + 0.5);
    ASSERT_TRUE(collap->IsOpen()) << "open again";
    // A touch brings the faded controls back; hang-up is reached through the touch routing.
    rig.Tap(rig.Video()->_btnShowUI->GetObject());
    rig.Seconds(0.3);
    rig.Tap(rig.Video()->_btnClose->GetObject());
    EXPECT_TRUE(rig.Ended()->IsShown());
}
