#pragma once
#include "app/shell/PopupBase.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
}

// Always on top: shows itself in the first frame after the device loses its connection, stays up
// while offline (blocking the app), and hides itself in the first frame after the connection
// returns. OK opens the Wi-Fi settings.
class NoInternetPopup : public PopupBase {
public:
    wp::UiRef<wp::Button> _okButton;

    EUILayer GetLayer() const override { return EUILayer::AlwaysOnTop; }
    void OnInit(UIManager* uiManager) override;
    void OnBtnOkClicked();

protected:
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    // OK sent the user to the Wi-Fi settings and the app has not come back yet.
    bool _inWifiSetting { false };
};
