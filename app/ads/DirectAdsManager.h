#pragma once
#include "engine/core/Component.h"
#include "engine/core/ServiceRef.h"

#include <functional>

// The direct ad network's interstitial, the fallback when the mediation service has none ready.
// Until the direct network is built it never has an ad: every request goes on at once.
class DirectAdsManager : public wp::Component {
public:
    static constexpr wp::ServiceRef<DirectAdsManager> instance {};

    // Pacing gate of this network (separate from the mediation one).
    bool doneAdsInterval { true };
    // From the app settings' AdsDebug.
    bool isDebug { false };

    DirectAdsManager();

    // Shows this network's interstitial and runs action when it closes, or runs action at once.
    void ShowAdInter(std::function<void()> action);

protected:
    void Awake() override;
    void OnDestroy() override;
};
