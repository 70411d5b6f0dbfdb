#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiRef.h"

#include <string>

namespace wp {
class Button;
class Image;
class Object;
class Text;
} // namespace wp

// The AR screen's record button. A tap starts a recording (onStartRecord) and a countdown that
// fills the ring and counts the seconds up ("00:04"); a second tap, or passing the length limit,
// ends it one frame later (onStopRecord). The countdown runs on unscaled real time, the clock the
// recorder stamps its frames with, so the limit holds at any game time scale (0 included).
class RecordButton : public wp::Component {
public:
    wp::UiRef<wp::Object> _recordOnImageGo;
    wp::UiRef<wp::Object> _recordOffImageGo;
    wp::UiRef<wp::Image> _recordLimitImage;
    wp::UiRef<wp::Text> _timerText;
    float _recordLimit { 10 };
    wp::UiRef<wp::Button> _button;
    wp::UiEvent<> onStartRecord;
    wp::UiEvent<> onStopRecord;

    void OnClickedRecordButton();
    void SetEnableInteractable(bool value);
    void Init(float recordLimit) { _recordLimit = recordLimit; }
    // Back to idle without raising onStopRecord: the recording could not start.
    void ResetToIdle();

    bool IsPressed() const { return _isPressed; }
    bool IsCounting() const { return _countdown.IsRunning(); }

    // The whole seconds as four digits with a colon after the first two: 4 -> "00:04",
    // 125 -> "01:25".
    static std::string FormatTimer(double seconds);

protected:
    void Awake() override;

private:
    wp::Routine Countdown();
    void ShowIcons();

    bool _isPressed { false };
    wp::RoutineHandle _countdown;
};
