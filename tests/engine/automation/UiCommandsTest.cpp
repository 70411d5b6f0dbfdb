/*
 * Sends tap, drag, hold, type, find and tree commands to a small hand-built interface and checks
 * both the JSON replies and the state of the widgets. SetUp registers the input and widget
 * commands and lays out a home screen under a popup that starts transparent and lets touches
 * through. The tests switch that popup through popupGroup to see where a touch is routed, and read
 * the click counters, the input field, the list content and the joystick for its effect. The popup
 * is created after the home screen, and it lies on top once shown.
 */
#include "engine/automation/UiCommands.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestHost.h"
#include "tests/support/UiBuild.h"

#include <gtest/gtest.h>

using namespace wp;
using namespace wp::test;
using nlohmann::json;

namespace {

// A home screen with two buttons, a hidden popup over it, a text input, a slider, a list and a
// joystick.
class UiCommandsTest : public ::testing::Test {
protected:
    // The order of these members matters: rt needs rig, canvas needs rt, home and popup need
    // canvas, and popupGroup needs popup.
    AutomationRig rig;
    Runtime& rt { rig.runtime };
    Object* canvas { MakeCanvas(rt) };
    Object* home { MakeStretched(rt, canvas, "HomeScreen") };
    Object* popup { MakeStretched(rt, canvas, "IntroPopup") };
    CanvasGroup* popupGroup { popup->AddComponent<CanvasGroup>() };
    // The buttons get the addresses of these counters, so a test can tell which button really took
    // a click.
    int calls { 0 }, settings { 0 }, popupOk { 0 };
    InputField* field { nullptr };
    Object* content { nullptr };
    Joystick* stick { nullptr };

    void SetUp() override
    {
        RegisterInputCommands(rig.registry);
        RegisterWidgetCommands(rig.registry);
        MakeButton(rt, home, "ClickCall", { 100, 100, 400, 200 }, &calls);
        auto* label = MakeRect(rt, home->FindChild("ClickCall"), "Label", { 0, 0, 400, 200 })->AddComponent<Text>();
        label->SetText("Call");
        MakeButton(rt, home, "_btnSetting", { 600, 100, 200, 200 }, &settings);
        popup->AddComponent<Image>()->SetColor({ 0, 0, 0, 0.5f });
        // Same rectangle as ClickCall on purpose: once the popup is shown, a tap aimed at
        // ClickCall lands on this button.
        MakeButton(rt, popup, "Ok", { 100, 100, 400, 200 }, &popupOk);
        // Alpha only makes the popup invisible; letting touches through is a separate switch. The
        // tests change both together to show or hide it.
        popupGroup->SetAlpha(0);
        popupGroup->SetBlocksRaycasts(false);

        Object* f = MakeRect(rt, home, "_inputChat", { 100, 400, 800, 100 });
        f->AddComponent<Image>();
        field = f->AddComponent<InputField>();
        field->SetTextComponent(MakeRect(rt, f, "Text", { 0, 0, 800, 100 })->AddComponent<Text>());

        Object* s = MakeRect(rt, home, "_slider", { 100, 600, 800, 40 });
        s->AddComponent<Image>();
        auto* slider = s->AddComponent<Slider>();
        slider->SetValueWithoutNotify(0.25f);

        Object* view = MakeRect(rt, home, "List", { 0, 800, 1080, 400 });
        view->AddComponent<Image>();
        view->AddComponent<RectMask>();
        auto* scroll = view->AddComponent<ScrollRect>();
        // Without inertia the list does not glide on after the finger lifts, so the position
        // checked later comes from the drag alone.
        scroll->SetInertia(false);
        // The content is 1200 high in a view of 400, which leaves 800 to scroll: more than the 300
        // the drag test uses.
        content = MakeRect(rt, view, "Content", { 0, 0, 1080, 1200 });
        scroll->SetContent(content);
        MakeButton(rt, content, "Row (0)", { 0, 0, 1080, 200 });

        Object* base = MakeRect(rt, home, "Joystick", { 100, 1500, 300, 300 });
        base->AddComponent<Image>();
        stick = base->AddComponent<Joystick>();
    }
    json Send(json request) { return rig.Send(request); }
};

} // namespace

TEST_F(UiCommandsTest, TapsGoThroughRoutingAndReportWhatTookThem)
{
    auto r = Send({ { "cmd", "tap" }, { "path", "//HomeScreen//ClickCall" } });
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["hit"], "Canvas/HomeScreen/ClickCall"); // the hidden popup lets it through
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rt.GetTime().frameCount, 2); // down, one frame, up, one frame

    // Shown, the popup covers the button: its own button sits right there.
    popupGroup->SetAlpha(1);
    popupGroup->SetBlocksRaycasts(true);
    r = Send({ { "cmd", "tap" }, { "path", "//ClickCall" } });
    EXPECT_EQ(r["hit"], "Canvas/IntroPopup/Ok");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(popupOk, 1);
    // This button spans x 600 to 800 while the popup's Ok ends at 500, so the tap meets the
    // popup's own full-size image.
    r = Send({ { "cmd", "tap" }, { "path", "//_btnSetting" } });
    EXPECT_EQ(r["hit"], "Canvas/IntroPopup"); // the cover
    EXPECT_EQ(settings, 0);

    popupGroup->SetAlpha(0);
    popupGroup->SetBlocksRaycasts(false);
    // (700, 200) is the centre of _btnSetting: 600 + 200 / 2 and 100 + 200 / 2.
    r = Send({ { "cmd", "tap_at" }, { "x", 700 }, { "y", 200 } });
    EXPECT_EQ(r["hit"], "Canvas/HomeScreen/_btnSetting");
    EXPECT_EQ(settings, 1);
    // The point is inside the list's content, which reaches from 800 down to 2000, but below the
    // masked view that ends at 1200. Nothing else is there, so the reply still succeeds but has a
    // null hit.
    r = Send({ { "cmd", "tap_at" }, { "x", 1000 }, { "y", 1900 } });
    EXPECT_TRUE(r["hit"].is_null());

    // A path that matches nothing, a missing path and a missing y each get an error reply.
    for (json bad : { json { { "cmd", "tap" }, { "path", "//Nowhere" } }, json { { "cmd", "tap" } },
             json { { "cmd", "tap_at" }, { "x", 1 } } }) {
        auto e = Send(bad);
        EXPECT_EQ(e["ok"], false) << bad;
        EXPECT_FALSE(e["error"].get<std::string>().empty());
    }
    // An object outside the canvas has no screen rectangle to aim at, so finding it by path is not
    // enough for a tap.
    rt.CreateObject("Model3D");
    EXPECT_EQ(Send({ { "cmd", "tap" }, { "path", "Model3D" } })["ok"], false);
}

TEST_F(UiCommandsTest, TypeReplacesTheTextAndRunsTheListeners)
{
    std::vector<std::string> seen;
    auto keep116 = field->onValueChanged.AddListener([&](const std::string& s) { seen.push_back(s); });
    auto r = Send({ { "cmd", "type" }, { "path", "//_inputChat" }, { "text", "xin chào" } });
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(field->GetText(), "xin chào");
    EXPECT_TRUE(field->IsFocused());
    // The listener runs once with the finished text, not once per character.
    EXPECT_EQ(seen, (std::vector<std::string> { "xin chào" }));
    EXPECT_EQ(Send({ { "cmd", "find" }, { "path", "//_inputChat" } })["text"], "xin chào");
    // Typing is refused on a widget that has no input field.
    EXPECT_EQ(Send({ { "cmd", "type" }, { "path", "//ClickCall" }, { "text", "x" } })["ok"], false);
}

TEST_F(UiCommandsTest, DragMovesAListAndHoldKeepsAJoystickPushedUntilRelease)
{
    // Screen y grows downward, so a dy of -300 moves the finger up. The content follows, and its
    // anchored y, which grows upward, rises from 0; the check asks for more than 200 and not for
    // the full 300.
    auto r = Send({ { "cmd", "drag" }, { "path", "//List" }, { "dx", 0 }, { "dy", -300 }, { "seconds", 0.5 } });
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["hit"], "Canvas/HomeScreen/List/Content/Row (0)"); // pressed first, then dragged away
    EXPECT_GT(content->GetTransform().anchoredPosition.y, 200);

    // Hold presses, moves and leaves the finger down across later commands. The push of 150 is
    // half the width of the 300-wide base, and the direction reads as a full 1 to the right.
    r = Send({ { "cmd", "hold" }, { "path", "//Joystick" }, { "dx", 150 }, { "dy", 0 } });
    EXPECT_EQ(r["hit"], "Canvas/HomeScreen/Joystick");
    Send({ { "cmd", "tap" }, { "path", "//ClickCall" } }); // a second finger: multi-touch is on
    EXPECT_TRUE(stick->IsHeld());
    EXPECT_NEAR(stick->Direction().x, 1, 1e-4);
    EXPECT_EQ(Send({ { "cmd", "release" } })["ok"], true);
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Direction(), Vec2 {});
    // Nothing is held any more, so a second release is an error.
    EXPECT_EQ(Send({ { "cmd", "release" } })["ok"], false);
}

TEST_F(UiCommandsTest, FindDescribesAWidgetAndTreeTheHierarchy)
{
    auto r = Send({ { "cmd", "find" }, { "path", "//ClickCall" } });
    EXPECT_EQ(r["found"], true);
    EXPECT_EQ(r["name"], "ClickCall");
    EXPECT_EQ(r["path"], "Canvas/HomeScreen/ClickCall");
    EXPECT_EQ(r["active"], true);
    EXPECT_EQ(r["visible"], true);
    EXPECT_EQ(r["touchable"], true);
    EXPECT_EQ(r["interactable"], true);
    EXPECT_EQ(r["rect"], (json { 100, 100, 400, 200 }));
    EXPECT_EQ(r["image"], "");
    // Colours are reported as 0 to 255 per channel, not as the 0 to 1 floats the widgets are
    // given.
    EXPECT_EQ(r["color"], (json { 255, 255, 255, 255 }));
    EXPECT_EQ(r["scale"], (json { 1, 1, 1 }));
    // The same corner as in "rect", with y negated: rect counts down from the top, while anchored
    // positions count up.
    EXPECT_EQ(r["anchored"], (json { 100, -100 }));
    EXPECT_EQ(r["children"], (json { "Label" }));
    // Widgets on the canvas report a rect and no position; for objects outside it, such as Hand
    // below, it is the other way round.
    EXPECT_FALSE(r.contains("position"));
    EXPECT_EQ(Send({ { "cmd", "find" }, { "path", "//ClickCall/Label" } })["text"], "Call");
    EXPECT_DOUBLE_EQ(Send({ { "cmd", "find" }, { "path", "//_slider" } })["value"].get<double>(), 0.25);
    // For a list the value is its scroll position, and 1 is the untouched state at the top.
    EXPECT_DOUBLE_EQ(Send({ { "cmd", "find" }, { "path", "//List" } })["value"].get<double>(), 1);

    // The hidden popup: there, transparent, not touchable, not interactable once switched off.
    popupGroup->SetInteractable(false);
    r = Send({ { "cmd", "find" }, { "path", "//IntroPopup/Ok" } });
    // The group sits on IntroPopup, yet Ok reports its alpha and switches as its own. Being active
    // is a separate state that the group leaves alone.
    EXPECT_EQ(r["active"], true);
    EXPECT_EQ(r["visible"], false);
    EXPECT_EQ(r["alpha"], 0);
    EXPECT_EQ(r["touchable"], false);
    EXPECT_EQ(r["interactable"], false);
    r = Send({ { "cmd", "find" }, { "path", "//IntroPopup" } });
    // 0.5 * 255 = 127.5, rounded to 128. The group's alpha of 0 is not mixed into the widget's own
    // colour.
    EXPECT_EQ(r["color"], (json { 0, 0, 0, 128 }));

    Object* model = rt.CreateObject("Model3D");
    model->GetTransform().localPosition = { 1, 2, 3 };
    rt.CreateObject("Hand", model)->GetTransform().localPosition = { 0, 1, 0 };
    // Set after Hand was placed, so Hand's world position has to take in its parent's later turn.
    // (0, 1, 0) turned by 90° becomes (-1, 0, 0), and adding the parent's (1, 2, 3) gives (0, 2,
    // 3).
    model->GetTransform().localEulerAngles = { 0, 0, 90 };
    r = Send({ { "cmd", "find" }, { "path", "Model3D/Hand" } });
    EXPECT_FALSE(r.contains("rect"));
    EXPECT_NEAR(r["position"][0].get<double>(), 0, 1e-5); // (0, 1, 0) turned 90° about z
    EXPECT_NEAR(r["position"][1].get<double>(), 2, 1e-5);
    EXPECT_NEAR(r["position"][2].get<double>(), 3, 1e-5);

    // For find, a missing object is a valid answer and not an error, so a script can poll for
    // something to appear. Tap and tree fail on the same path.
    r = Send({ { "cmd", "find" }, { "path", "//Nothing" } });
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["found"], false);

    r = Send({ { "cmd", "tree" }, { "path", "//IntroPopup" } });
    EXPECT_EQ(r["tree"]["name"], "IntroPopup");
    EXPECT_EQ(r["tree"]["children"][0]["name"], "Ok");
    EXPECT_EQ(r["tree"]["children"][0]["alpha"], 0);
    // Without a path the reply is a node whose children are the root objects.
    r = Send({ { "cmd", "tree" } });
    EXPECT_EQ(r["tree"]["children"].size(), 2u); // Canvas and Model3D
    EXPECT_EQ(Send({ { "cmd", "tree" }, { "path", "//Nothing" } })["ok"], false);
}
