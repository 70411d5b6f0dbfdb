#pragma once
#include "engine/core/Component.h"
#include "engine/core/ServiceRef.h"

// The collapsible MREC that some screens open while they show. Until it is built, opening and
// stopping it change nothing on screen.
class MRECCollapManager : public wp::Component {
public:
    static constexpr wp::ServiceRef<MRECCollapManager> instance {};
    // The live instance; found in the open scenes or created on first use.
    static MRECCollapManager* EnsureInstance();

    void ShowCollap() { }
    void HideCollap() { }
    void StopReloadCollap() { }
    void HideAndStopCollap() { }

protected:
    void Awake() override;
    void OnDestroy() override;
};
