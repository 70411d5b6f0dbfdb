/*
 * Builds the popup for picking a call time as a tree of UI objects and hands the pieces to its
 * ScheduleCallPopup component. Register stores Build as a template under kPath, so the tree is
 * made when that template is used. Two groups share one panel: the choices, and the view of a call
 * already planned, which starts inactive. Build only fills in the component's references; it
 * attaches no click handlers and leaves the title, the planned text and the at-time caption empty.
 */
#include "app/call/ScheduleCallPopupView.h"

#include "app/call/ClockIcon.h"
#include "app/call/ScheduleCallPopup.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"

namespace {

// Above the MREC the call list shows from y 940.
constexpr float PanelTop = 70;
constexpr float PanelWidth = 940;
// With PanelTop the panel ends at y 70 + 850 = 920, which leaves 20 above the MREC. Growing either
// value by more than that in total makes them overlap.
constexpr float PanelHeight = 850;
constexpr float ChoiceWidth = 420;
constexpr float ChoiceHeight = 110;
constexpr float StepSize = 96;

// The pill texture is rendered at the button's own size, so a new width or height needs no
// separate artwork. `key` is a text key, not the caption itself.
wp::Button* Choice(wp::Object* parent, const char* name, float x, float y, float w, float h, unsigned top,
    unsigned bottom, const char* key)
{
    wp::Object* object = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(object, x, y, w, h);
    return UiBuild::AddCaptionButton(object, RoundedBox::Pill(static_cast<int>(w), static_cast<int>(h), top, bottom), key,
        46, 30, UiBuild::Tint::None);
}

// Half of StepSize as the corner radius (48 of 96) turns the square into a disc. The sign is added
// as plain text because plus and minus need no translation.
wp::Button* Step(wp::Object* parent, const char* name, float x, float y, const char* sign)
{
    wp::Object* object = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(object, x, y, StepSize, StepSize);
    auto* button = UiBuild::AddBackgroundButton(
        object, RoundedBox::Texture(static_cast<int>(StepSize), static_cast<int>(StepSize), StepSize / 2, 0xb39ddb,
                    0x7e57c2, 0xffffff, 4, 6));
    wp::Object* label = UiBuild::Child(object, "Label");
    UiBuild::AddText(label, sign, 60, UiBuild::Hex(0xffffff));
    return button;
}

} // namespace

void ScheduleCallPopupView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* ScheduleCallPopupView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "ScheduleCallPopup");
    auto* popup = root->AddComponent<ScheduleCallPopup>();
    wp::Object* panel = UiBuild::PopupPanel(root, PanelTop, PanelWidth, PanelHeight);
    popup->SetPanel(panel);

    popup->_txtTitle = UiBuild::AddLabel(
        panel, "_txtTitle", 40, 36, PanelWidth - 80, 100, "", 58, 36, UiBuild::Hex(0x7e57c2));

    // Nothing planned yet: the choices.
    wp::Object* choices = UiBuild::Child(panel, "_goChoices");
    popup->_goChoices = choices;
    // Centres two columns with a gap of 30: left is (940 - 840 - 30) / 2 = 35 and right is 35 +
    // 420 + 30 = 485. The second column ends at 905, so both margins are 35.
    const float left = (PanelWidth - 2 * ChoiceWidth - 30) / 2;
    const float right = left + ChoiceWidth + 30;
    popup->_btnIn10Seconds
        = Choice(choices, "_btnIn10Seconds", left, 160, ChoiceWidth, ChoiceHeight, 0x66dd66, 0x2e9e3e, "call_schedule_in_10s");
    popup->_btnIn1Minute
        = Choice(choices, "_btnIn1Minute", right, 160, ChoiceWidth, ChoiceHeight, 0x66dd66, 0x2e9e3e, "call_schedule_in_1m");
    popup->_btnIn5Minutes
        = Choice(choices, "_btnIn5Minutes", left, 290, ChoiceWidth, ChoiceHeight, 0x66dd66, 0x2e9e3e, "call_schedule_in_5m");
    popup->_btnIn15Minutes = Choice(
        choices, "_btnIn15Minutes", right, 290, ChoiceWidth, ChoiceHeight, 0x66dd66, 0x2e9e3e, "call_schedule_in_15m");

    UiBuild::AddLocalizedLabel(choices, "TodayLabel", 40, 424, PanelWidth - 80, 60, "call_schedule_today", 40, 28,
        UiBuild::Hex(0x2b2140), wp::TextAnchor::MiddleCenter, wp::FontStyle::Normal);
    const float stepY = 494;
    // The hour pair sits at x 60 and 172 and the minute pair mirrors it at 672 and 784, so both
    // keep 60 from the panel's edges.
    popup->_btnHourDown = Step(choices, "_btnHourDown", 60, stepY, "−");
    popup->_btnHourUp = Step(choices, "_btnHourUp", 60 + StepSize + 16, stepY, "+");
    popup->_btnMinuteDown = Step(choices, "_btnMinuteDown", PanelWidth - 60 - 2 * StepSize - 16, stepY, "−");
    popup->_btnMinuteUp = Step(choices, "_btnMinuteUp", PanelWidth - 60 - StepSize, stepY, "+");
    // Fills the space between the pairs exactly, from x 268 to 672 (width 404). It is 20 taller
    // than the step buttons and starts 10 higher, so the time stays level with them.
    popup->_txtTime = UiBuild::AddLabel(choices, "_txtTime", 60 + 2 * StepSize + 16, stepY - 10,
        PanelWidth - 2 * (60 + 2 * StepSize + 16), StepSize + 20, "12:00", 88, 60, UiBuild::Hex(0x2b2140));

    // Not made with Choice, because this caption is no fixed key: the component needs a reference
    // to the text to write into it.
    wp::Object* atTime = UiBuild::Child(choices, "_btnAtTime");
    UiBuild::PlaceTopLeft(atTime, (PanelWidth - 600) / 2, 612, 600, ChoiceHeight);
    popup->_btnAtTime = UiBuild::AddBackgroundButton(atTime, RoundedBox::Pill(600, static_cast<int>(ChoiceHeight), 0xffb300, 0xf57c00));
    wp::Object* atLabel = UiBuild::Child(atTime, "Label");
    popup->_txtAtTime = UiBuild::AddText(atLabel, "", 48, UiBuild::Hex(0xffffff));
    UiBuild::FitText(popup->_txtAtTime.Get(), 30);

    // Ends at y 832 of the panel's 850. The keep button of the planned view has the same place and
    // size, so the way out does not move between the two views.
    popup->_btnCancel = Choice(
        choices, "_btnCancel", (PanelWidth - 400) / 2, 742, 400, 90, 0xb0a8c4, 0x7d7395, "call_schedule_cancel");

    // A call planned: when, and the offer to cancel it.
    wp::Object* planned = UiBuild::Child(panel, "_goPlanned");
    popup->_goPlanned = planned;
    popup->_txtPlanned = UiBuild::AddLabel(
        planned, "_txtPlanned", 60, 180, PanelWidth - 120, 260, "", 56, 36, UiBuild::Hex(0x2b2140));
    popup->_txtPlanned->SetFontStyle(wp::FontStyle::Normal);
    wp::Object* clock = UiBuild::Child(planned, "Clock");
    UiBuild::PlaceTopLeft(clock, (PanelWidth - 150) / 2, 450, 150, 150);
    clock->AddComponent<wp::Image>()->SetTexture(ClockIcon::Texture(150, 0xffb300, 0xf57c00));
    UiBuild::ClickThrough(clock);
    popup->_btnCancelCall = Choice(planned, "_btnCancelCall", (PanelWidth - 600) / 2, 620, 600, ChoiceHeight, 0xef5350,
        0xc62828, "call_schedule_cancel_call");
    popup->_btnKeep
        = Choice(planned, "_btnKeep", (PanelWidth - 400) / 2, 742, 400, 90, 0xb0a8c4, 0x7d7395, "call_schedule_keep");
    // The popup starts on the choices; without this both groups would be drawn over each other
    // until one is switched off.
    planned->SetActive(false);
    return root;
}
