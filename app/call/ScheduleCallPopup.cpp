/*
 * Lets the user pick the moment of a planned call, or drop a call already planned. SetData chooses
 * between these two layouts and sets the first time offered, which is held as one minute of the
 * day. The buttons step that minute or turn a choice into a DateTime, and the result leaves
 * through _actions. OnHide empties _actions, so SetData is needed for every showing.
 */
#include "app/call/ScheduleCallPopup.h"

#include "app/call/CallScheduler.h"
#include "app/shell/ClickFeedback.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Toasts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>
#include <utility>

namespace {

constexpr int kMinutesPerDay = 24 * 60;
// The time of today offered first: half an hour ahead, on a five-minute mark.
constexpr int kFirstOfferMinutes = 30;
// A day's 1440 minutes are a multiple of this, so the offered time stays on its marks when it
// wraps past midnight.
constexpr int kMinuteStep = 5;

} // namespace

void ScheduleCallPopup::OnInit(UIManager* uiManager)
{
    AnimatedPopup::OnInit(uiManager);
    auto bind = [this](wp::Button* button, std::function<void()> action) {
        if (!button)
            return;
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener(std::move(action)));
    };
    bind(_btnIn10Seconds.Get(), [this] { ClickIn(10); });
    bind(_btnIn1Minute.Get(), [this] { ClickIn(60); });
    bind(_btnIn5Minutes.Get(), [this] { ClickIn(5 * 60); });
    bind(_btnIn15Minutes.Get(), [this] { ClickIn(15 * 60); });
    bind(_btnHourDown.Get(), [this] { StepTime(-60); });
    bind(_btnHourUp.Get(), [this] { StepTime(60); });
    bind(_btnMinuteDown.Get(), [this] { StepTime(-kMinuteStep); });
    bind(_btnMinuteUp.Get(), [this] { StepTime(kMinuteStep); });
    bind(_btnAtTime.Get(), [this] { ClickAtTime(); });
    bind(_btnCancel.Get(), [this] { ClickCancel(); });
    bind(_btnKeep.Get(), [this] { ClickCancel(); });
    bind(_btnCancelCall.Get(), [this] { ClickCancelCall(); });
}

void ScheduleCallPopup::OnHide()
{
    // Read before the base class hides the popup, so that closed is called only for a popup that
    // was up.
    const bool wasShowing = IsShowing();
    AnimatedPopup::OnHide();
    // Emptied before closed runs, so actions that closed might set for a new showing are not
    // wiped.
    auto closed = std::exchange(_actions, {}).closed;
    if (wasShowing && closed)
        closed();
}

void ScheduleCallPopup::SetData(const std::string& name, std::optional<wp::DateTime> planned, const wp::DateTime& now,
    Actions actions)
{
    _name = name;
    _now = now;
    _actions = std::move(actions);
    const int ahead = now.hour * 60 + now.minute + kFirstOfferMinutes;
    // Rounds up to the next mark: 14:02 is minute 842, plus 30 gives 872, rounded to 875, or
    // 14:35. The cap keeps the offer within today: 23:40 would give 1450 and becomes 1435, or
    // 23:55.
    _minuteOfDay = std::min((ahead + kMinuteStep - 1) / kMinuteStep * kMinuteStep, kMinutesPerDay - kMinuteStep);
    if (_txtTitle)
        _txtTitle->SetText(planned ? name : CallScheduler::Localized("call_schedule_title", name));
    if (_goChoices)
        _goChoices->SetActive(!planned);
    if (_goPlanned)
        _goPlanned->SetActive(planned.has_value());
    if (planned && _txtPlanned)
        _txtPlanned->SetText(CallScheduler::Localized("call_schedule_toast", name, CallScheduler::ClockText(*planned)));
    ShowPickedTime();
}

void ScheduleCallPopup::ShowPickedTime()
{
    const std::string time = fmt::format("{:02}:{:02}", PickedHour(), PickedMinute());
    if (_txtTime)
        _txtTime->SetText(time);
    if (_txtAtTime)
        _txtAtTime->SetText(CallScheduler::Localized("call_schedule_at", time));
}

void ScheduleCallPopup::StepTime(int minutes)
{
    ClickFeedback::Sound();
    // In C++ the remainder of a negative number is negative, hence the added day: an hour down
    // from 00:20 gives -40, then 1400, or 23:20. Minute steps carry into the hour.
    _minuteOfDay = ((_minuteOfDay + minutes) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
    ShowPickedTime();
}

void ScheduleCallPopup::ClickIn(double seconds)
{
    ClickFeedback::Sound();
    // Counts from the clock at the click, so the moment may fall on the next day.
    Choose(GetRuntime().Now().AddSeconds(seconds));
}

void ScheduleCallPopup::ClickAtTime()
{
    ClickFeedback::Sound();
    // The popup may have stood open a while: what counts is the clock now.
    const wp::DateTime now = GetRuntime().Now();
    // Starting from now keeps today's date. With the seconds cleared, the current minute is
    // already past: at 14:35:20 a pick of 14:35 is refused, and the popup stays open for another.
    wp::DateTime at = now;
    at.hour = PickedHour();
    at.minute = PickedMinute();
    at.second = 0;
    at.millisecond = 0;
    if (at <= now) {
        if (auto* toasts = GetRuntime().GetServices().Find<wp::Toasts>())
            toasts->Show(CallScheduler::Localized("call_schedule_past", ""));
        return;
    }
    Choose(at);
}

void ScheduleCallPopup::Choose(const wp::DateTime& at)
{
    // Copied first, because OnHide empties _actions. The closed action therefore runs before the
    // choice is reported.
    auto choose = _actions.choose;
    OnHide();
    if (choose)
        choose(at);
}

void ScheduleCallPopup::ClickCancelCall()
{
    ClickFeedback::Sound();
    auto cancel = _actions.cancelCall;
    OnHide();
    if (cancel)
        cancel();
}

// Serves both the cancel and the keep button: a planned call stays as it is, and only closed is
// reported.
void ScheduleCallPopup::ClickCancel()
{
    ClickFeedback::Sound();
    OnHide();
}
