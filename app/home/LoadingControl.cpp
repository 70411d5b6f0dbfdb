/*
 * Drives the loading scene as one coroutine. Start passes the configured scene and duration to
 * LoadScene, whose sequence begins the background load, runs the text and bar tweens beside it,
 * and waits for the load and then the duration. It goes on to OnAppOpenDone, directly or through
 * the ad's callback, which lets the held scene activate and asks for the banner.
 */
#include "app/home/LoadingControl.h"

#include "app/ads/AdsManager.h"
#include "app/ads/AppOpenAdManager.h"
#include "engine/core/Runtime.h"
#include "engine/platform/CallAlarmService.h"

#include <fmt/format.h>

void LoadingControl::Start() { LoadScene(ToString(_targetScene), _loadingDuration); }

void LoadingControl::LoadScene(std::string id, float time) { StartRoutine(LoadingSequence(std::move(id), time)); }

void LoadingControl::SetProgressText(int percent)
{
    if (_loadingText)
        _loadingText->SetText(fmt::format("Loading {}%", percent));
}

wp::Routine LoadingControl::LoadingSequence(std::string id, float duration)
{
    auto& rt = GetRuntime();
    co_await wp::WaitSeconds(0.1);
    async = rt.LoadSceneAsync(id);
    async->allowSceneActivation = false;

    _counter = 0;
    rt.Tweens()
        .ToInt([this] { return _counter; },
            [this](int v) {
                // Repeated values are skipped: 3 s at 60 frames a second is 180 steps for 100
                // numbers, so the text is rebuilt only when its number changes.
                if (v != _counter) {
                    _counter = v;
                    SetProgressText(v);
                }
            },
            100, duration)
        .SetTarget(Weak());
    if (_loadingFillImage) {
        auto fill = _loadingFillImage;
        rt.Tweens()
            .To([fill] { return fill->FillAmount(); }, [fill](float v) { fill->SetFillAmount(v); }, 1, duration)
            .SetEase(wp::Ease::Linear)
            .SetTarget(_loadingFillImage->Weak());
    }

    // The held-back state is exactly 0.9.
    co_await wp::WaitUntil([this] { return async->progress == 0.9f; });
    // Counted from the end of the load, not its start, so the default duration of 3 gives at least
    // 3.1 s with the first wait.
    co_await wp::WaitSeconds(duration);

    if (_loadingFillImage)
        _loadingFillImage->SetFillAmount(1);
    SetProgressText(100);

    // A person who answered a call's notification is taken straight to the ringing call.
    auto* calls = rt.GetServices().Find<wp::CallAlarmService>();
    if (calls && calls->AnsweredAtStart())
        OnAppOpenDone();
    else if (auto* appOpen = AppOpenAdManager::Find())
        appOpen->ShowAdIfAvailable(WhileAlive([this] { OnAppOpenDone(); }));
    else
        OnAppOpenDone();
}

void LoadingControl::OnAppOpenDone()
{
    // The first call wins, so a repeated callback cannot ask for the banner twice.
    if (_released)
        return;
    _released = true;
    if (auto* appOpen = AppOpenAdManager::Find())
        appOpen->isStart = false;
    async->allowSceneActivation = true;
    if (auto* ads = AdsManager::Find())
        ads->ShowBanner();
}
