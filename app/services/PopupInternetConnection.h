#pragma once
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
class Object;
}

// The no-internet notice for a scene without the UI manager (the loading scene): the same watch
// as NoInternetPopup, showing and hiding its own content object.
class PopupInternetConnection : public wp::Component {
public:
    wp::UiRef<wp::Button> btnOk;
    wp::UiRef<wp::Object> contentGO;

    void OnShow();
    void OnHide();
    void OnBtnOkClicked();
    bool IsShowing() const { return isShow; }

protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    bool isShow { false };
    // OK sent the user to the Wi-Fi settings and the app has not come back yet.
    bool _inWifiSetting { false };
};
