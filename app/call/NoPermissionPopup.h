#pragma once
#include "app/shell/AnimatedPopup.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiRef.h"

#include <functional>

namespace wp {
class Button;
}

// Tells the user that calls need the camera and offers the app's page of the system settings.
// Its panel pops in over _moveDuration (0.35 s). The actions bound with SetCallbackEvent last for
// one showing: hiding removes them.
//
//     auto* popup = uiManager->ShowPopup<NoPermissionPopup>();
//     popup->SetCallbackEvent([] { PermissionManager::Get().OpenAppSettings(); }, nullptr);
class NoPermissionPopup : public AnimatedPopup {
public:
    wp::UiRef<wp::Button> _btnGoToSetting;
    wp::UiRef<wp::Button> _btnDontCare;

    void OnInit(UIManager* uiManager) override;
    void OnHide() override;
    // Replaces the actions of this showing (so a popup shown twice opens the settings once); a
    // missing callback leaves that button without an action.
    void SetCallbackEvent(std::function<void()> goToSettingCallback, std::function<void()> dontCareCallback);
    void ClickGoToSetting();
    void ClickDontCare();

private:
    wp::UiEvent<> _goToSettingEvent;
    wp::UiEvent<> _dontCareEvent;
    wp::Connection _goToSettingCallback;
    wp::Connection _dontCareCallback;
};
