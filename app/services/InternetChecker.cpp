/*
 * Polls the connection in an endless routine, checking once right at the start and then after each
 * wait, and reports changes through SetInternetStatus.
 */
#include "app/services/InternetChecker.h"

#include "app/services/DeviceInfo.h"

void InternetChecker::SetInternetStatus(bool status)
{
    if (status == _internetStatus)
        return;
    _internetStatus = status;
    OnStatusChanged.Invoke(status);
}

void InternetChecker::Start() { StartRoutine(Check()); }

wp::Routine InternetChecker::Check()
{
    while (true) {
        SetInternetStatus(DeviceInfo::HasInternet(GetRuntime()));
        co_await wp::WaitSecondsRealtime(1);
    }
}
