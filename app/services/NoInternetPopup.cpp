/*
 * Reads the connection on every Update and shows or hides the notice when its state no longer
 * fits, while OK leads to the Wi-Fi settings and the next resume reports the return.
 */
#include "app/services/NoInternetPopup.h"

#include "app/services/DeviceInfo.h"
#include "app/shell/ClickFeedback.h"
#include "engine/ui/Button.h"

void NoInternetPopup::OnInit(UIManager* uiManager)
{
    PopupBase::OnInit(uiManager);
    if (_okButton) {
        // Clearing first keeps a repeated OnInit from leaving two handlers on the button.
        _okButton->onClick.RemoveAllListeners();
        Own(_okButton->onClick.AddListener([this] { OnBtnOkClicked(); }));
    }
}

void NoInternetPopup::OnBtnOkClicked()
{
    ClickFeedback::Play();
    _inWifiSetting = true;
    DeviceInfo::OpenDeviceWifiSetting(GetRuntime());
}

void NoInternetPopup::OnApplicationPause(bool paused)
{
    // Only the first resume after OK counts; other resumes and all pauses are ignored.
    if (paused || !_inWifiSetting)
        return;
    _inWifiSetting = false;
    DeviceInfo::BackFromWifiSetting(GetRuntime());
}

void NoInternetPopup::Update()
{
    const bool online = DeviceInfo::HasInternet(GetRuntime());
    if (_isShowing && online)
        OnHide();
    if (!online && !_isShowing)
        OnShow();
}
