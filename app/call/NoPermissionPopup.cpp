/*
 * Passes button clicks on to events that are filled anew for each showing. OnInit binds the
 * buttons to the click handlers, SetCallbackEvent fills the events, and OnHide empties them, so
 * SetCallbackEvent has to be called again after each hide.
 */
#include "app/call/NoPermissionPopup.h"

#include "app/shell/ClickFeedback.h"
#include "engine/ui/Button.h"

void NoPermissionPopup::OnInit(UIManager* uiManager)
{
    AnimatedPopup::OnInit(uiManager);
    auto bind = [this](wp::Button* button, void (NoPermissionPopup::*handler)()) {
        if (!button)
            return;
        // Keeps one listener per button, so a repeated OnInit does not make one click act twice.
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_btnGoToSetting.Get(), &NoPermissionPopup::ClickGoToSetting);
    bind(_btnDontCare.Get(), &NoPermissionPopup::ClickDontCare);
}

void NoPermissionPopup::OnHide()
{
    AnimatedPopup::OnHide();
    _goToSettingEvent.RemoveAllListeners();
    _dontCareEvent.RemoveAllListeners();
}

void NoPermissionPopup::SetCallbackEvent(std::function<void()> goToSettingCallback, std::function<void()> dontCareCallback)
{
    _goToSettingEvent.RemoveAllListeners();
    _dontCareEvent.RemoveAllListeners();
    if (goToSettingCallback)
        _goToSettingCallback = _goToSettingEvent.AddListener(std::move(goToSettingCallback));
    if (dontCareCallback)
        _dontCareCallback = _dontCareEvent.AddListener(std::move(dontCareCallback));
}

void NoPermissionPopup::ClickGoToSetting()
{
    ClickFeedback::Sound();
    // Must come before OnHide, which removes the listeners and would leave nothing to invoke.
    _goToSettingEvent.Invoke();
    OnHide();
}

void NoPermissionPopup::ClickDontCare()
{
    ClickFeedback::Sound();
    _dontCareEvent.Invoke();
    OnHide();
}
