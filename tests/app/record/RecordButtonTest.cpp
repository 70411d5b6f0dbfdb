/*
 * Runs a record button alone in a bare runtime, with no recorder behind it, and checks its icons,
 * timer, limit ring and start and stop events. The rig wires up the button by hand, presses it
 * directly and moves time in steps of 1/60 s, so a count of frames is an exact length of time. The
 * last test checks the timer's text formatting without the rig.
 */
#include "app/ar/RecordButton.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace {

// The button with its icons, ring and timer, counting how often it started and stopped.
struct ButtonRig : ::testing::Test {
    wp::Runtime rt;
    RecordButton* button { nullptr };
    int starts { 0 };
    int stops { 0 };
    std::vector<std::string> timerTexts;

    void SetUp() override
    {
        wp::Log::SetConsoleEnabled(false);
        wp::Object* root = rt.CreateObject("_recordButton");
        root->AddComponent<wp::Image>();
        root->AddComponent<wp::Button>();
        wp::Object* on = rt.CreateObject("_recordOnImageGo", root);
        wp::Object* off = rt.CreateObject("_recordOffImageGo", root);
        auto* ring = rt.CreateObject("_recordLimitImage", root)->AddComponent<wp::Image>();
        auto* timer = rt.CreateObject("_timerText", root)->AddComponent<wp::Text>();
        // The button's references are filled in between these two calls, before the first frame
        // runs.
        rt.BeginConstruction();
        button = root->AddComponent<RecordButton>();
        button->_recordOnImageGo = on;
        button->_recordOffImageGo = off;
        button->_recordLimitImage = ring;
        button->_timerText = timer;
        rt.EndConstruction();
        button->Own(button->onStartRecord.AddListener([this] { ++starts; }));
        button->Own(button->onStopRecord.AddListener([this] { ++stops; }));
        Frames(1);
    }

    // Steps the runtime and notes the timer text when it changes. Empty texts and repeats are
    // skipped, so 300 frames of a 5 s recording leave six entries.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            rt.Step(1.0 / 60);
            const std::string& t = button->_timerText->GetText();
            if (!t.empty() && (timerTexts.empty() || timerTexts.back() != t))
                timerTexts.push_back(t);
        }
    }
    void Tap() { button->_button->Press(); }
    // Judged by the icon shown, which flips at the tap, while the stop event comes a frame later.
    bool Recording() const { return button->_recordOnImageGo->ActiveSelf(); }
};

TEST_F(ButtonRig, ATapStartsAndASecondTapStopsOneFrameLater)
{
    EXPECT_FALSE(Recording());
    Tap();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(Recording());
    EXPECT_FALSE(button->_recordOffImageGo->ActiveSelf());
    Frames(5 * 60);
    EXPECT_EQ(button->_timerText->GetText(), "00:05");
    // 5 s of the 10 s limit fill half the ring.
    EXPECT_NEAR(button->_recordLimitImage->FillAmount(), 0.5f, 0.01f);
    Tap();
    EXPECT_FALSE(Recording());
    EXPECT_EQ(stops, 0);
    Frames(1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(button->_timerText->GetText(), "");
    EXPECT_EQ(button->_recordLimitImage->FillAmount(), 0.f);
    EXPECT_EQ(timerTexts, (std::vector<std::string> { "00:00", "00:01", "00:02", "00:03", "00:04", "00:05" }));
}

// The limit is real time: at game time scale 0 (and 0.5) it still stops just after 10 s.
TEST_F(ButtonRig, TheLimitStopsTheRecordingAtAnyTimeScale)
{
    for (float scale : { 1.f, 0.f, 0.5f }) {
        rt.SetTimeScale(scale);
        Frames(1);
        // The count carries over from one scale to the next, so each pass compares with its own
        // start.
        const int before = stops;
        Tap();
        // 600 frames make 10 s, which is not yet past the limit; the three frames after them are.
        Frames(10 * 60);
        EXPECT_EQ(stops, before) << "scale " << scale;
        EXPECT_EQ(button->_timerText->GetText(), "00:10");
        Frames(3);
        EXPECT_EQ(stops, before + 1) << "scale " << scale;
        EXPECT_FALSE(Recording());
    }
}

TEST_F(ButtonRig, AResetAfterAFailedStartLeavesItIdleAndTappable)
{
    // Resets from inside the start event, as an owner does whose recording could not begin. No
    // stop may follow, not even in the later frames.
    auto resetting = button->onStartRecord.AddListener([this] { button->ResetToIdle(); });
    button->SetEnableInteractable(false);
    Tap(); // not interactable: nothing
    EXPECT_EQ(starts, 0);
    button->SetEnableInteractable(true);
    Tap();
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(Recording());
    EXPECT_FALSE(button->IsCounting());
    Frames(5);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(button->_button->Interactable());
}

// The rounded seconds are padded to four digits and split by the colon, with no conversion to
// minutes: 125 becomes 0125 and reads "01:25". 10.016 is about one frame past the limit and still
// reads "00:10".
TEST(RecordButtonTimerTest, SecondsAreOneRoundedNumberWithAColon)
{
    struct Case {
        double seconds;
        const char* text;
    } cases[] = { { 0, "00:00" }, { 0.49, "00:00" }, { 0.5, "00:01" }, { 4, "00:04" }, { 4.6, "00:05" },
        { 10, "00:10" }, { 10.016, "00:10" }, { 125, "01:25" } };
    for (const auto& c : cases)
        EXPECT_EQ(RecordButton::FormatTimer(c.seconds), c.text) << c.seconds;
}

} // namespace
