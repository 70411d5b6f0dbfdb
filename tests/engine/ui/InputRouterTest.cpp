/*
 * Feeds touches, typed text and keys to the InputRouter of a test canvas and checks which element
 * takes them and what its handlers report. A test builds its elements, hands input to the router,
 * steps a frame, and then looks at click counters, listener logs or the path of the last press.
 * Touch positions are canvas coordinates with y down, while anchored positions and the joystick's
 * direction have y up. Counters add up over a test unless it resets them, so the order of the taps
 * matters to the expected numbers.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/PointerListener.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/UiBuild.h"

#include <gtest/gtest.h>

using namespace wp;
using namespace wp::test;

namespace {

class InputRouterTest : public ::testing::Test {
protected:
    Runtime rt;
    Object* canvas { MakeCanvas(rt) };
    InputRouter& router { UiSystem::Install(rt).Input() };

    void Frame() { rt.Step(1.0 / 60); }
    // The press and the release get a frame each, so a tap is handled as two events separated in
    // time.
    void Tap(Vec2 p)
    {
        router.TouchDown(0, p);
        Frame();
        router.TouchUp(0, p);
        Frame();
    }
    // Tells two cases apart: the fallback text means no press has been recorded, while an empty
    // path means the last press hit nothing.
    std::string LastHit() const { return router.LastPressPath().value_or("<none>"); }
};

} // namespace

TEST_F(InputRouterTest, TheTopMostElementTakesTheTouch)
{
    int back = 0, front = 0;
    MakeButton(rt, canvas, "Back", { 100, 100, 300, 300 }, &back);
    MakeButton(rt, canvas, "Front", { 200, 200, 300, 300 }, &front);

    Tap({ 300, 300 }); // where they overlap: the later sibling is on top
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(LastHit(), "Canvas/Front");
    Tap({ 150, 150 });
    EXPECT_EQ(back, 1);
    Tap({ 900, 1500 }); // nothing there
    EXPECT_EQ(LastHit(), "");

    // A later canvas with a higher sorting order is on top of the first one.
    Object* overlay = MakeCanvas(rt, "Overlay");
    overlay->GetComponent<Canvas>()->SetSortingOrder(5);
    MakeImage(rt, overlay, "Cover", { 0, 0, 1080, 1920 });
    Tap({ 300, 300 });
    // The cover takes the touch and keeps it from the button below, although no handler is
    // attached to it here.
    EXPECT_EQ(front, 1);
    EXPECT_EQ(LastHit(), "Overlay/Cover");
}

TEST_F(InputRouterTest, HiddenViewsLetTouchesThroughAndNonInteractableGroupsBlockWithoutClicking)
{
    int below = 0, inPopup = 0;
    MakeButton(rt, canvas, "Below", { 0, 0, 1080, 1920 }, &below);
    Object* popup = MakeStretched(rt, canvas, "Popup");
    auto* group = popup->AddComponent<CanvasGroup>();
    popup->AddComponent<Image>(); // full-screen dimmer
    MakeButton(rt, popup, "Ok", { 400, 800, 280, 120 }, &inPopup);

    // Hit path and clicks are kept apart because a group can allow one without the other: not
    // interactable, it still takes the touch but the button does not click. The first and last
    // case both have alpha 0, so it is the blocking flag that decides whether touches pass
    // through.
    struct Case {
        const char* what;
        float alpha;
        bool blocks;
        bool interactable;
        const char* hit;
        int belowClicks, popupClicks;
    } cases[] = {
        { "hidden: transparent and click-through", 0, false, false, "Canvas/Below", 1, 0 },
        { "shown", 1, true, true, "Canvas/Popup/Ok", 0, 1 },
        { "shown but not interactable", 1, true, false, "Canvas/Popup/Ok", 0, 0 },
        { "transparent but blocking", 0, true, true, "Canvas/Popup/Ok", 0, 1 },
    };
    for (auto& c : cases) {
        // Cleared for each case, so the expected counts stand for a single tap.
        below = inPopup = 0;
        group->SetAlpha(c.alpha);
        group->SetBlocksRaycasts(c.blocks);
        group->SetInteractable(c.interactable);
        Tap({ 500, 850 });
        EXPECT_EQ(LastHit(), c.hit) << c.what;
        EXPECT_EQ(below, c.belowClicks) << c.what;
        EXPECT_EQ(inPopup, c.popupClicks) << c.what;
    }
    // The dimmer of a shown popup swallows touches next to its button.
    group->SetAlpha(1);
    group->SetBlocksRaycasts(true);
    group->SetInteractable(true);
    below = 0;
    Tap({ 50, 50 });
    EXPECT_EQ(LastHit(), "Canvas/Popup");
    EXPECT_EQ(below, 0);
}

TEST_F(InputRouterTest, AClickNeedsTheTouchToEndOnTheSameControl)
{
    int clicks = 0;
    MakeButton(rt, canvas, "A", { 0, 0, 200, 200 }, &clicks);
    MakeImage(rt, canvas, "Elsewhere", { 500, 0, 200, 200 });
    router.TouchDown(0, { 100, 100 });
    Frame();
    router.TouchUp(0, { 600, 100 });
    Frame();
    EXPECT_EQ(clicks, 0);
    // Text inside a button does not steal its click: handlers are looked up towards the root.
    auto* label = MakeRect(rt, canvas->FindChild("A"), "Label", { 0, 0, 200, 200 })->AddComponent<Text>();
    label->SetText("Go");
    Tap({ 100, 100 });
    EXPECT_EQ(clicks, 1);
    // The path names the button, not the label lying on top of it.
    EXPECT_EQ(LastHit(), "Canvas/A");
    // A disabled object or a graphic that is no raycast target receives nothing.
    label->SetRaycastTarget(false);
    // Both have to be switched off; with the image still a target, the button would go on taking
    // touches.
    canvas->FindChild("A")->GetComponent<Image>()->SetRaycastTarget(false);
    Tap({ 100, 100 });
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(LastHit(), "");
}

TEST_F(InputRouterTest, MasksClipTouchesAndDraggingAListCancelsTheRowsClick)
{
    Object* view = MakeRect(rt, canvas, "View", { 0, 0, 1080, 600 });
    view->AddComponent<Image>();
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    Object* content = MakeRect(rt, view, "Content", { 0, 0, 1080, 2000 });
    scroll->SetContent(content);
    // Without inertia the content stays where the finger leaves it, so the final position can be
    // computed.
    scroll->SetInertia(false);
    int rowClicks = 0, outside = 0;
    MakeButton(rt, content, "Row", { 0, 100, 1080, 200 }, &rowClicks);
    MakeButton(rt, content, "FarRow", { 0, 900, 1080, 200 }, nullptr);
    MakeButton(rt, canvas, "Below", { 0, 600, 1080, 1320 }, &outside);

    Tap({ 540, 950 }); // FarRow lies there but is clipped away: the touch reaches Below
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(LastHit(), "Canvas/Below");

    router.TouchDown(0, { 540, 200 });
    Frame();
    EXPECT_EQ(LastHit(), "Canvas/View/Content/Row");
    for (int i = 1; i <= 5; ++i) {
        router.TouchMove(0, { 540, 200.f - 20 * i });
        Frame();
    }
    router.TouchUp(0, { 540, 100 });
    Frame();
    // The row travelled with the content and is still under the finger at release, so it is the
    // drag that cancels the click, not a change of target.
    EXPECT_EQ(rowClicks, 0);
    // Moved up with the finger, from where the drag began (one drag threshold after the press).
    EXPECT_NEAR(content->GetTransform().anchoredPosition.y, 100 - router.DragThreshold(), 1e-3);
}

TEST_F(InputRouterTest, WithMultiTouchOffASecondFingerIsIgnored)
{
    int a = 0, b = 0;
    MakeButton(rt, canvas, "A", { 0, 0, 200, 200 }, &a);
    MakeButton(rt, canvas, "B", { 300, 0, 200, 200 }, &b);
    rt.SetMultiTouch(false);
    router.TouchDown(0, { 100, 100 });
    // The second finger goes down while the first is still held, which is what the setting turns
    // away.
    router.TouchDown(1, { 400, 100 });
    Frame();
    router.TouchUp(1, { 400, 100 });
    router.TouchUp(0, { 100, 100 });
    Frame();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    // The same touches again with the setting on: now B gets its click as well, and A adds to its
    // count.
    rt.SetMultiTouch(true);
    router.TouchDown(0, { 100, 100 });
    router.TouchDown(1, { 400, 100 });
    Frame();
    router.TouchUp(1, { 400, 100 });
    router.TouchUp(0, { 100, 100 });
    Frame();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST_F(InputRouterTest, TypedTextGoesToTheFocusedFieldUntilATouchElsewhere)
{
    Object* fieldObj = MakeRect(rt, canvas, "Field", { 0, 0, 600, 100 });
    fieldObj->AddComponent<Image>();
    auto* field = fieldObj->AddComponent<InputField>();
    auto* shown = MakeRect(rt, fieldObj, "Text", { 0, 0, 600, 100 })->AddComponent<Text>();
    auto* placeholder = MakeRect(rt, fieldObj, "Placeholder", { 0, 0, 600, 100 })->AddComponent<Text>();
    field->SetTextComponent(shown);
    field->SetPlaceholder(placeholder);
    // Counted in code points, not bytes: "héllo" takes six bytes in UTF-8 and still fits.
    field->SetCharacterLimit(5);
    std::vector<std::string> changes, ends;
    auto keep198 = field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    auto keep199 = field->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });
    MakeImage(rt, canvas, "Elsewhere", { 0, 500, 100, 100 });

    // Nothing has focus yet, so this text is dropped and does not turn up later.
    router.TypeText("ignored");
    Frame();
    EXPECT_TRUE(changes.empty());
    Tap({ 300, 50 });
    EXPECT_TRUE(field->IsFocused());
    router.TypeText("hé");
    // Three places are left after "hé", so "llo" goes in and the exclamation marks are cut off.
    router.TypeText("llo!!");
    router.Key(KeyCode::Backspace);
    Frame();
    EXPECT_EQ(field->GetText(), "héll"); // five code points at most, then the last one removed
    // One entry per input, although all three were handed over within one frame.
    EXPECT_EQ(changes, (std::vector<std::string> { "hé", "héllo", "héll" }));
    EXPECT_EQ(shown->GetText(), "héll");
    EXPECT_FALSE(placeholder->Enabled());

    // The touch elsewhere takes the focus away, which reports the final text to onEndEdit once.
    Tap({ 50, 550 });
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ends, (std::vector<std::string> { "héll" }));
    router.TypeText("x");
    Frame();
    EXPECT_EQ(field->GetText(), "héll");
}

TEST_F(InputRouterTest, AnInputMethodsCompositionShowsUntilCommittedAndEnterSubmits)
{
    Object* fieldObj = MakeRect(rt, canvas, "Field", { 0, 0, 600, 100 });
    fieldObj->AddComponent<Image>();
    auto* field = fieldObj->AddComponent<InputField>();
    auto* shown = MakeRect(rt, fieldObj, "Text", { 0, 0, 600, 100 })->AddComponent<Text>();
    auto* placeholder = MakeRect(rt, fieldObj, "Placeholder", { 0, 0, 600, 100 })->AddComponent<Text>();
    field->SetTextComponent(shown);
    field->SetPlaceholder(placeholder);
    std::vector<std::string> changes, submits;
    auto keepChanges = field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    auto keepSubmits = field->onSubmit.AddListener([&](const std::string& s) { submits.push_back(s); });

    Tap({ 300, 50 });
    router.TypeText("Xin ch");
    router.ComposeText("a");
    // Replaces the composition "a" instead of adding to it; otherwise three letters would show.
    router.ComposeText("aa"); // Telex: "aa" becomes "â" once committed
    Frame();
    EXPECT_EQ(shown->GetText(), "Xin chaa");
    EXPECT_EQ(field->GetText(), "Xin ch") << "a composition is not part of the text yet";
    EXPECT_FALSE(placeholder->Enabled());
    // An empty composition ends the preview, so that just the committed text is shown after what
    // was there.
    router.ComposeText("");
    router.TypeText("ào");
    Frame();
    EXPECT_EQ(field->GetText(), "Xin chào");
    EXPECT_EQ(shown->GetText(), "Xin chào");
    // The compositions in between raised no change.
    EXPECT_EQ(changes, (std::vector<std::string> { "Xin ch", "Xin chào" }));

    router.Key(KeyCode::Enter);
    Frame();
    EXPECT_EQ(submits, (std::vector<std::string> { "Xin chào" }));
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(InputRouterTest, SlidersFollowTheTouchAndReportPressAndRelease)
{
    Object* sliderObj = MakeRect(rt, canvas, "Slider", { 40, 100, 1000, 40 });
    sliderObj->AddComponent<Image>();
    auto* slider = sliderObj->AddComponent<Slider>();
    Object* fill = MakeStretched(rt, sliderObj, "Fill");
    slider->SetFillRect(fill);
    std::vector<std::string> log;
    auto keep232 = slider->onPointerDown.AddListener([&] { log.push_back("down"); });
    auto keep233 = slider->onPointerUp.AddListener([&] { log.push_back("up"); });
    auto keep234 = slider->onValueChanged.AddListener([&](float v) { log.push_back(std::to_string(static_cast<int>(std::lround(v * 100)))); });

    // The slider spans x from 40 to 1040, so 290 gives (290 - 40) / 1000 = 0.25. The press alone
    // sets the value; no move is needed.
    router.TouchDown(0, { 290, 120 });
    Frame();
    router.TouchMove(0, { 540, 120 });
    Frame();
    router.TouchMove(0, { 2000, 120 }); // beyond the end: clamped
    Frame();
    router.TouchUp(0, { 2000, 120 });
    Frame();
    // The order counts too: the press is reported before the value it causes, and the release
    // comes last.
    EXPECT_EQ(log, (std::vector<std::string> { "down", "25", "50", "100", "up" }));
    EXPECT_FLOAT_EQ(fill->GetTransform().anchorMax.x, 1);
    slider->SetValueWithoutNotify(0.3f);
    EXPECT_FLOAT_EQ(fill->GetTransform().anchorMax.x, 0.3f);
    // Still five entries: the fill follows the new value, but no listener is told.
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(InputRouterTest, TheJoystickGivesADirectionOfAtMostUnitLengthWhileHeld)
{
    Object* base = MakeRect(rt, canvas, "Joystick", { 100, 1500, 300, 300 });
    base->AddComponent<Image>();
    auto* stick = base->AddComponent<Joystick>();
    Object* handle = rt.CreateObject("Handle", base);
    handle->GetTransform().sizeDelta = { 100, 100 };
    stick->SetHandle(handle);
    // The middle of the base: 100 + 150 and 1500 + 150. The reach is half its size, so 75 to the
    // right is half of 150.
    Vec2 centre { 250, 1650 };

    router.TouchDown(0, centre + Vec2 { 75, 0 });
    Frame();
    EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-4);
    EXPECT_NEAR(stick->Direction().y, 0, 1e-4);
    // 600 is four times the reach: the direction is cut to length 1 and the handle stops at 150.
    router.TouchMove(0, centre + Vec2 { 0, -600 }); // far above (y down on the canvas)
    Frame();
    EXPECT_NEAR(stick->Direction().x, 0, 1e-4);
    EXPECT_NEAR(stick->Direction().y, 1, 1e-4);
    EXPECT_NEAR(handle->GetTransform().anchoredPosition.y, 150, 1e-3);
    router.TouchMove(0, centre + Vec2 { 300, 300 });
    Frame();
    // Down and to the right: about (0.707, -0.707) after capping, hence the negative y.
    EXPECT_NEAR(stick->Direction().Length(), 1, 1e-4);
    EXPECT_LT(stick->Direction().y, 0);
    router.TouchUp(0, centre);
    Frame();
    EXPECT_EQ(stick->Direction(), Vec2 {});
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(handle->GetTransform().anchoredPosition, Vec2 {});
}

TEST_F(InputRouterTest, AFailingHandlerIsLoggedAndTheTouchGoesOn)
{
    Object* o = MakeRect(rt, canvas, "Bad", { 0, 0, 100, 100 });
    o->AddComponent<Image>();
    auto* listener = o->AddComponent<PointerListener>();
    // Fails on purpose; the release listener on the same object must still be called, which the
    // count of ups shows.
    auto keep286 = listener->onDown.AddListener([](const PointerEventData&) { throw std::runtime_error("boom"); });
    int ups = 0;
    auto keep288 = listener->onUp.AddListener([&](const PointerEventData&) { ++ups; });
    int anyDown = 0;
    auto keep290 = router.onAnyTouchDown.AddListener([&](Vec2) { ++anyDown; });
    auto keep291 = router.onAnyTouchDown.AddListener([](Vec2) { throw std::runtime_error("listener"); });
    Log::SetConsoleEnabled(false);
    // Taken before the taps, so the searches below look at entries written from here on and not at
    // older ones.
    int64_t since = Log::Next();
    EXPECT_NO_THROW(Tap({ 50, 50 }));
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(anyDown, 1);
    // The message for a failed touch handler names the object; the one for a failed router
    // listener has no object to name.
    EXPECT_TRUE(Log::Contains("Touch handler of Bad failed: boom", since));
    EXPECT_TRUE(Log::Contains("Input handling failed: listener", since));
    Tap({ 50, 50 }); // the router still works
    EXPECT_EQ(ups, 2);
}
