/*
 * Turns taps into start and stop events and runs a routine between them, once a frame, to drive
 * the ring and the timer text. The pressed flag is what they share: a tap sets or clears it, and
 * the routine polls it, clears it past the limit and raises the stop event as it ends. ResetToIdle
 * stops the routine instead, so that event is not raised.
 */
#include "app/ar/RecordButton.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <fmt/format.h>

void RecordButton::Awake()
{
    if (!_button)
        _button = GetObject()->GetComponent<wp::Button>();
    if (_button)
        Own(_button->onClick.AddListener([this] { OnClickedRecordButton(); }));
    ShowIcons();
}

void RecordButton::OnClickedRecordButton()
{
    if (_isPressed) {
        // The countdown notices at its next frame and ends the recording.
        _isPressed = false;
    } else {
        // Set before the event, so a listener that calls ResetToIdle inside it can clear the flag
        // for the check below.
        _isPressed = true;
        onStartRecord.Invoke();
        // A start that failed at once has reset the button already.
        if (_isPressed) {
            // After two quick taps the old routine may not have seen the cleared flag yet, and
            // would count beside the new one.
            _countdown.Stop();
            _countdown = StartRoutine(Countdown());
        }
    }
    ShowIcons();
}

wp::Routine RecordButton::Countdown()
{
    co_await wp::NextFrame();
    const double start = GetRuntime().GetTime().unscaledTime;
    while (_isPressed) {
        const double elapsed = GetRuntime().GetTime().unscaledTime - start;
        // With a limit of 10, 4 seconds give 0.4 and 10.5 give 1.05, which ends the loop; a limit
        // of zero ends it on the first pass.
        const double fraction = _recordLimit > 0 ? elapsed / _recordLimit : 2.0;
        _isPressed = fraction <= 1;
        if (_recordLimitImage)
            _recordLimitImage->SetFillAmount(static_cast<float>(fraction));
        if (_timerText)
            _timerText->SetText(FormatTimer(elapsed));
        co_await wp::NextFrame();
    }
    if (_recordLimitImage)
        _recordLimitImage->SetFillAmount(0);
    if (_timerText)
        _timerText->SetText("");
    ShowIcons();
    onStopRecord.Invoke();
}

void RecordButton::ResetToIdle()
{
    _isPressed = false;
    _countdown.Stop();
    if (_recordLimitImage)
        _recordLimitImage->SetFillAmount(0);
    if (_timerText)
        _timerText->SetText("");
    ShowIcons();
    SetEnableInteractable(true);
}

void RecordButton::SetEnableInteractable(bool value)
{
    if (_button)
        _button->SetInteractable(value);
}

void RecordButton::ShowIcons()
{
    if (_recordOnImageGo)
        _recordOnImageGo->SetActive(_isPressed);
    if (_recordOffImageGo)
        _recordOffImageGo->SetActive(!_isPressed);
}

std::string RecordButton::FormatTimer(double seconds)
{
    // As the number format does it: the single-precision value to 7 significant digits, then
    // halves away from zero.
    const double shown = std::stod(fmt::format("{:.7g}", static_cast<float>(seconds)));
    // Rounds to the nearest second: 4.4 shows as 4, 4.6 as 5, and a negative time as 0.
    const long whole = std::max(0L, std::lround(shown));
    return fmt::format("{:02d}:{:02d}", whole / 100, whole % 100);
}
