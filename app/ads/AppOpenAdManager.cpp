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
    if (!ClaimSurvivingInstance(this, instance))
        return;
    // The flags outlive a runtime only in tests, which start each run afresh.
    GetRuntime().AddResetHook([] {
        ResumeFromAds = false;
        ConfigResumeApp = true;
    });
    LoadAd();
}

void AppOpenAdManager::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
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
    if (instance != this)
        return;
    wp::Log::Error("=== CHECK {}{}{}{}", Word(!paused), Word(ConfigResumeApp), Word(!ResumeFromAds), Word(!isStart));
    if (!paused && ConfigResumeApp && !ResumeFromAds && !isStart)
        ShowAdIfAvailable([] { });
}
