/*
 * The surviving instance resets the shared flags and then calls LoadAd when it wakes; a duplicate
 * returns before both. A return to the foreground is tested against those flags before it reaches
 * ShowAdIfAvailable.
 */
#include "app/ads/AppOpenAdManager.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "framework/SurvivingInstance.h"

namespace {
const char* Word(bool b) { return b ? "True" : "False"; }
}

void AppOpenAdManager::Awake()
{
    if (!ProvideSurvivingInstance(this))
        return;
    _provided = true;
    ResetFlags();
    LoadAd();
}

AppOpenAdManager::~AppOpenAdManager()
{
    // A duplicate never sets _provided, so its destruction leaves alone the flags that the live
    // manager is using.
    if (_provided)
        ResetFlags();
}

void AppOpenAdManager::ResetFlags()
{
    ResumeFromAds = false;
    ConfigResumeApp = true;
}

void AppOpenAdManager::OnDestroy()
{
    GetRuntime().GetServices().Withdraw<AppOpenAdManager>(this);
}

void AppOpenAdManager::ShowAdIfAvailable(std::function<void()> done)
{
    // No app-open ad is ever loaded yet: the caller goes on at once.
    if (!IsAdAvailable() || isShowingAd) {
        if (done)
            done();
        return;
    }
}

void AppOpenAdManager::OnApplicationPause(bool paused)
{
    // The flags are static, so without this test a duplicate would act on them too.
    if (instance != this)
        return;
    wp::Log::Error("=== CHECK {}{}{}{}", Word(!paused), Word(ConfigResumeApp.load()), Word(!ResumeFromAds), Word(!isStart));
    if (!paused && ConfigResumeApp && !ResumeFromAds && !isStart)
        ShowAdIfAvailable([] { });
}
