/*
 * Watches the connection on its own, without a UI manager, and switches a content object to match.
 * Start hides the content, Update then calls OnShow or OnHide when isShow disagrees with the
 * connection, and OK opens the Wi-Fi settings.
 */
#include "app/services/PopupInternetConnection.h"

#include "app/services/DeviceInfo.h"
#include "app/shell/ClickFeedback.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

void PopupInternetConnection::Start()
{
    if (btnOk)
        Own(btnOk->onClick.AddListener([this] { OnBtnOkClicked(); }));
    // Matches the initial isShow of false; when offline, Update brings the content up.
    if (contentGO)
        contentGO->SetActive(false);
}

void PopupInternetConnection::OnShow()
{
    isShow = true;
    if (contentGO)
        contentGO->SetActive(true);
}

void PopupInternetConnection::OnHide()
{
    isShow = false;
    if (contentGO)
        contentGO->SetActive(false);
}

void PopupInternetConnection::OnBtnOkClicked()
{
    ClickFeedback::Play();
    _inWifiSetting = true;
    DeviceInfo::OpenDeviceWifiSetting(GetRuntime());
}

void PopupInternetConnection::OnApplicationPause(bool paused)
{
    // Only the first resume after OK reports the return from the settings.
    if (paused || !_inWifiSetting)
        return;
    _inWifiSetting = false;
    DeviceInfo::BackFromWifiSetting(GetRuntime());
}

void PopupInternetConnection::Update()
{
    const bool online = DeviceInfo::HasInternet(GetRuntime());
    if (isShow && online)
        OnHide();
    if (!online && !isShow)
        OnShow();
}
