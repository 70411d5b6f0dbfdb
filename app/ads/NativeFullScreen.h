#pragma once
#include "framework/MonoSingleton.h"

#include <functional>

// The full-screen native view shown after an interstitial closes. Until native ads are built it
// has nothing to show: ShowAds shows nothing and the registered close callback waits unused.
class NativeFullScreen : public MonoSingleton<NativeFullScreen> {
public:
    void ShowAds();
    // Makes action the only callback for the next close.
    void ResgiterCloseAction(std::function<void()> action);
    void ClearAction();

private:
    std::function<void()> _actionCallback { [] { } };
};
