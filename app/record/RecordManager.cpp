#include "app/record/RecordManager.h"

#include "app/ads/AppOpenAdManager.h"
#include "engine/core/Log.h"

void RecordManager::Show(std::function<void(bool)> callback)
{
    // The permission dialog the AR mode asks for takes the app to the background; coming back
    // from it must not show an app-open ad. The caller clears the flag again.
    AppOpenAdManager::ResumeFromAds = true;
    StartRoutine(Refuse(std::move(callback)));
}

wp::Routine RecordManager::Refuse(std::function<void(bool)> callback)
{
    co_await wp::NextFrame();
    wp::Log::Error("AR mode unavailable: no camera picture in this build");
    if (callback)
        callback(false);
}
