/*
 * Drives the settings popup inside the UI that HomeUiRun builds, and checks its sounds, haptics,
 * icons, stored switches and close callbacks. Most tests show the popup, call a button's handler
 * through Press and compare the events raised since a mark, or the sprites now shown. The tap test
 * goes through the input router instead, so it also covers layout and what lies on top. Switches
 * are kept in the user record by default and in the preferences after SetOnlyOnLocal, and both
 * stores are tested.
 */
#include "app/services/SettingsPopup.h"

#include "app/services/ChooseLanguagePopup.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/app/services/ServicesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace servicestest;

// A missing name fails the test but does not stop it, so callers have to cope with null.
wp::Object* Find(UIBase* view, const std::string& name)
{
    wp::Object* o = view->GetObject()->FindDescendant(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
}

// Gives an empty string when the object or its image is missing, so the comparison fails without a
// null being followed.
std::string Sprite(UIBase* view, const std::string& name)
{
    wp::Object* o = Find(view, name);
    auto* image = o ? o->GetComponent<wp::Image>() : nullptr;
    return image ? image->Sprite() : "";
}

// Runs the button's handler directly, with no hit test and no frame, so it works even on a covered
// button. The ASSERT leaves only this helper; the calling test goes on.
void Press(UIBase* view, const std::string& name)
{
    wp::Object* o = Find(view, name);
    ASSERT_NE(o, nullptr);
    o->GetComponent<wp::Button>()->Press();
}

class SettingsPopupTest : public ::testing::Test {
protected:
    SettingsPopup* Show()
    {
        auto* popup = run.ui->ShowPopup<SettingsPopup>();
        EXPECT_NE(popup, nullptr);
        run.Frames(30); // past the pop-in
        return popup;
    }

    // dir must stay above run: run is built from its path, and members are destroyed in reverse
    // order, so the folder outlives the runtime using it.
    TempDir dir;
    HomeUiRun run { dir.path };
};

TEST_F(SettingsPopupTest, HandlersGiveFeedbackAndApplyTheSwitchInTheirOrder)
{
    // Music has to be playing, or the music switch would have nothing to raise a mute event for.
    run.audio->PlayMusic(EMusic::BGM_knocker, 1);
    SettingsPopup* popup = Show();
    struct Step {
        std::string button;
        std::vector<std::string> feedback;
    };
    // The steps build on each other: each button is pressed twice, first off and then on, so the
    // next pair starts with every switch on again.
    const std::vector<Step> steps = {
        // The sound switch's click starts before the mute applies: off cuts it at once...
        { "_soundButton", { "sound:play:click:unmuted", "sound:mute:click:muted" } },
        // ...and on makes the click (started muted) audible.
        { "_soundButton", { "sound:play:click:muted", "sound:mute:click:unmuted" } },
        // The music switch clicks first, then mutes the music.
        { "_musicButton", { "sound:play:click:unmuted", "sound:mute:BGM_knocker:muted" } },
        { "_musicButton", { "sound:play:click:unmuted", "sound:mute:BGM_knocker:unmuted" } },
        // The vibration haptic is felt only when vibration has just been switched on.
        { "_vibrateButton", { "sound:play:click:unmuted" } },
        { "_vibrateButton", { "sound:play:click:unmuted", "haptic:LightImpact" } },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + steps[i].button);
        const int64_t mark = run.rt.Events().Next();
        Press(popup, steps[i].button);
        EXPECT_EQ(run.Feedback(mark), steps[i].feedback);
        // 12 frames are 0.2 s and the click lasts 0.1 s. A click still playing would be muted by
        // the next sound switch and add an event to that step.
        run.Frames(12); // the click has been heard to its end
    }
}

TEST_F(SettingsPopupTest, SwitchesAreStoredInTheUserRecordAndShownByTheirIcons)
{
    SettingsPopup* popup = Show();
    EXPECT_EQ(Sprite(popup, "_musicIconImage"), "icon_music_on.png");
    Press(popup, "_musicButton");
    Press(popup, "_soundButton");
    Press(popup, "_vibrateButton");
    EXPECT_EQ(Sprite(popup, "_musicIconImage"), "icon_music_off.png");
    EXPECT_EQ(Sprite(popup, "_soundIconImage"), "icon_sound_off.png");
    EXPECT_EQ(Sprite(popup, "_vibrateIconImage"), "icon_vibrate_off.png");
    EXPECT_TRUE(run.audio->IsMuteMusic());
    EXPECT_TRUE(run.audio->IsMuteSound());
    EXPECT_FALSE(run.rt.Prefs().HasKey("IsMusicOn")) << "user-record mode leaves the preferences alone";
    Press(popup, "_closeButton");

    // Next start: the saved record is what the icons show.
    HomeUiRun next(dir.path);
    // The first run is still alive, so the state read here was on disk before any shutdown.
    auto* again = next.ui->ShowPopup<SettingsPopup>();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(next.user->HasMusic());
    EXPECT_EQ(Sprite(again, "_musicIconImage"), "icon_music_off.png");
    EXPECT_EQ(Sprite(again, "_soundIconImage"), "icon_sound_off.png");
    EXPECT_EQ(Sprite(again, "_vibrateIconImage"), "icon_vibrate_off.png");
}

TEST_F(SettingsPopupTest, PreferenceModeCountsOnlyOneAsOn)
{
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    // A missing key counts as on, but a stored value is on only if it is exactly 1, so 2 is off.
    const std::vector<Case> cases = { { std::nullopt, true }, { 1, true }, { 0, false }, { 2, false } };
    SettingsPopup* popup = Show();
    popup->SetOnlyOnLocal(true);
    run.user->SetMusic(false); // the user record must not matter in this mode
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        for (const char* key : { "IsSoundOn", "IsMusicOn", "IsVibrateOn" }) {
            if (c.stored)
                run.rt.Prefs().SetInt(key, *c.stored);
            else
                run.rt.Prefs().DeleteKey(key);
        }
        // The keys were changed directly in the preferences, so the popup has to be told to read
        // them again.
        popup->Refresh();
        const std::string state = c.on ? "on" : "off";
        EXPECT_EQ(Sprite(popup, "_soundIconImage"), "icon_sound_" + state + ".png");
        EXPECT_EQ(Sprite(popup, "_musicIconImage"), "icon_music_" + state + ".png");
        EXPECT_EQ(Sprite(popup, "_vibrateIconImage"), "icon_vibrate_" + state + ".png");

        // Flipping stores the opposite as 1 or 0, on disk at once.
        Press(popup, "_soundButton");
        wp::Preferences onDisk;
        onDisk.Open(dir.path / "prefs.json");
        // The fallback of -1 tells a missing key from a stored 0. A stored 2 counts as off, so
        // flipping it writes 1.
        EXPECT_EQ(onDisk.GetInt("IsSoundOn", -1), c.on ? 0 : 1);
    }
    EXPECT_FALSE(run.user->HasMusic());
}

TEST_F(SettingsPopupTest, EveryActionSubscribedBeforeTheCloseRunsOnce)
{
    int first = 0, second = 0;
    SettingsPopup* popup = Show();
    popup->SubscribeCallback([&] { ++first; });
    // Shown a second time before it is closed, with a second subscription.
    Show()->SubscribeCallback([&] { ++second; });

    const int64_t mark = run.rt.Events().Next();
    Press(popup, "_closeButtonBig");
    EXPECT_EQ(run.Feedback(mark), (std::vector<std::string> { "sound:play:click:unmuted" }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(popup->IsShowing());
    // Checked with no frame in between: closing takes effect at once, without a fade.
    EXPECT_EQ(popup->GetCanvasGroup()->Alpha(), 0.f);
    EXPECT_TRUE(popup->HideSettingCallback.empty());

    // Emptied at the close: the next one runs only what was subscribed since.
    Show();
    int third = 0;
    popup->SubscribeCallback([&] {
        ++third;
        // The list must be emptied before its actions run. The first close then brings third to 1
        // and leaves this inner action waiting, and the second close runs it alone, giving 2.
        // Clearing the list afterwards would lose it, and walking the live list could run it too
        // early.
        popup->SubscribeCallback([&] { ++third; }); // for a popup it opens again at once
    });
    Press(popup, "_closeButton");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 1);
    Show();
    Press(popup, "_closeButton");
    EXPECT_EQ(third, 2) << "a subscription made while closing is kept for the next close";
}

TEST_F(SettingsPopupTest, EveryControlTakesATapWhereItIsDrawn)
{
    SettingsPopup* popup = Show();
    for (const char* name : { "_musicButton", "_soundButton", "_vibrateButton", "ClickLanguage", "_closeButtonBig" }) {
        SCOPED_TRACE(name);
        wp::Object* button = Find(popup, name);
        wp::Rect r = wp::RectTransformUtility::CanvasRect(*button);
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.w, 1080);
        // Clear of the MREC the popup shows at the custom position (its top edge at y = 940).
        EXPECT_LE(r.y + r.h, 940);
        // The button itself must take the press; an overlay or a child catching it would show up
        // here as a different object.
        EXPECT_EQ(wp::UiSystem::Install(run.rt).Input().PressTargetAt(r.Center()), button);
    }
    const int64_t mark = run.rt.Events().Next();
    EXPECT_EQ(run.Tap(Find(popup, "_soundButton")), Find(popup, "_soundButton"));
    // Only the first event is compared, since the sound switch raises a mute event after its
    // click.
    EXPECT_EQ(run.Feedback(mark).front(), "sound:play:click:unmuted");
    EXPECT_EQ(run.Tap(Find(popup, "_closeButton")), Find(popup, "_closeButton"));
    EXPECT_FALSE(popup->IsShowing());
}

TEST_F(SettingsPopupTest, LanguageRowOpensTheLanguagePopupAndComesBack)
{
    SettingsPopup* popup = Show();
    EXPECT_EQ(Find(popup, "Title")->GetComponent<wp::Text>()->GetText(), "Settings");
    EXPECT_EQ(Find(popup, "_languageName")->GetComponent<wp::Text>()->GetText(), "English");
    EXPECT_EQ(Sprite(popup, "_languageFlag"), "flag_english.png");

    Press(popup, "ClickLanguage");
    auto* languages = run.ui->GetPopup<ChooseLanguagePopup>();
    ASSERT_NE(languages, nullptr);
    run.Frames(30);
    EXPECT_TRUE(languages->IsShowing());
    // Siblings are drawn in order, so the higher index lies on top.
    EXPECT_GT(languages->GetObject()->SiblingIndex(), popup->GetObject()->SiblingIndex()) << "drawn on top";
    ASSERT_EQ(languages->Rows().size(), 2u);
    EXPECT_TRUE(languages->Rows()[0]->IsSelected()) << "the current language is marked";
    EXPECT_TRUE(Find(languages, "_btnContinue")->ActiveSelf()) << "the user can leave without a change";

    // The second row is Vietnamese. Choosing it changes the settings popup underneath at once,
    // before continue is pressed.
    Press(languages, "_cellItem (1)");
    EXPECT_EQ(Find(popup, "Title")->GetComponent<wp::Text>()->GetText(), "Cài đặt");
    EXPECT_EQ(Find(popup, "_languageName")->GetComponent<wp::Text>()->GetText(), "Vietnamese");
    EXPECT_EQ(Sprite(popup, "_languageFlag"), "flag_vietnamese.png");
    Press(languages, "_btnContinue");
    EXPECT_FALSE(languages->IsShowing());
    EXPECT_TRUE(popup->IsShowing()) << "back in the settings";
    // The settings and language popups are the only two, so leaving through continue opened no
    // third one.
    EXPECT_EQ(run.ui->Popups().size(), 2u) << "no intro on this road";
}

} // namespace
