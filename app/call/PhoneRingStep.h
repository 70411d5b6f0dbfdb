#pragma once
#include "app/call/CallStep.h"
#include "app/data/CallVideoConfigItem.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
class CanvasGroup;
class Image;
class Text;
} // namespace wp


// The ringing phone: the caller's picture, home and name, a looping old-phone ringtone, a
// vibration and torch pulse every 3 s, and decline and accept buttons that slide in from the
// sides.
class PhoneRingStep : public wp::Component {
public:
    static constexpr float kButtonY = 400;
    static constexpr float kButtonStartX = 1000;
    static constexpr float kButtonRestX = 230;
    static constexpr float kSlideSeconds = 2;
    static constexpr float kPulseSeconds = 3;
    static constexpr float kFlashSeconds = 0.5f;

    wp::UiRef<wp::CanvasGroup> _canvasGroup;
    wp::UiRef<wp::Image> _imgAvatar;
    wp::UiRef<wp::Image> _imgBackground;
    wp::UiRef<wp::Text> _txtName;
    wp::UiRef<wp::Button> _btnDecline;
    wp::UiRef<wp::Button> _btnAccept;

    void Init(CallStepHandlers handlers);
    void SetData(const CallVideoConfigItem& record);
    void SetShow(bool isShow);
    void ClickDecline();
    void ClickAccept();

    bool IsShown() const { return _isShown; }
    bool IsPulsing() const { return _vibrateFlashRoutine.IsRunning(); }

private:
    wp::Routine IEVibrateAndFlash();

    wp::RoutineHandle _vibrateFlashRoutine;
    bool _isShown { false };
    CallStepHandlers _handlers;
};
