#pragma once
#include "app/shell/AnimatedPopup.h"
#include "engine/core/DateTime.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <optional>
#include <string>

namespace wp {
class Button;
class Object;
class Text;
} // namespace wp

// Asks when a caller should call: in 10 seconds, 1, 5 or 15 minutes, or at a time later today
// (hours and minutes, in steps of one hour and five minutes), or not at all. With a call already
// planned it shows the planned time and offers "Cancel the call" instead.
class ScheduleCallPopup : public AnimatedPopup {
public:
    struct Actions {
        std::function<void(wp::DateTime)> choose;
        std::function<void()> cancelCall;
        // Whichever way the popup goes away.
        std::function<void()> closed;
    };

    wp::UiRef<wp::Text> _txtTitle;
    wp::UiRef<wp::Object> _goChoices;
    wp::UiRef<wp::Button> _btnIn10Seconds;
    wp::UiRef<wp::Button> _btnIn1Minute;
    wp::UiRef<wp::Button> _btnIn5Minutes;
    wp::UiRef<wp::Button> _btnIn15Minutes;
    wp::UiRef<wp::Button> _btnHourDown;
    wp::UiRef<wp::Button> _btnHourUp;
    wp::UiRef<wp::Button> _btnMinuteDown;
    wp::UiRef<wp::Button> _btnMinuteUp;
    wp::UiRef<wp::Text> _txtTime;
    wp::UiRef<wp::Button> _btnAtTime;
    wp::UiRef<wp::Text> _txtAtTime;
    wp::UiRef<wp::Button> _btnCancel;
    wp::UiRef<wp::Object> _goPlanned;
    wp::UiRef<wp::Text> _txtPlanned;
    wp::UiRef<wp::Button> _btnCancelCall;
    wp::UiRef<wp::Button> _btnKeep;

    void OnInit(UIManager* uiManager) override;
    void OnHide() override;
    // Fills the popup for one caller; `now` is the wall clock the choices count from.
    void SetData(const std::string& name, std::optional<wp::DateTime> planned, const wp::DateTime& now, Actions actions);

    void ClickIn(double seconds);
    void ClickAtTime();
    // Moves the time of today by this many minutes, wrapping within the day.
    void StepTime(int minutes);
    void ClickCancelCall();
    void ClickCancel();

    int PickedHour() const { return _minuteOfDay / 60; }
    int PickedMinute() const { return _minuteOfDay % 60; }

private:
    void ShowPickedTime();
    void Choose(const wp::DateTime& at);

    std::string _name;
    wp::DateTime _now {};
    int _minuteOfDay { 0 };
    Actions _actions;
};
