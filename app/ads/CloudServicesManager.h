#pragma once
#include "engine/core/Component.h"
#include "engine/core/ServiceAccess.h"
#include "engine/core/Routine.h"
#include "engine/platform/CloudServices.h"

// Waits until the cloud services (analytics and remote configuration) report that their
// dependencies are in place, then starts remote configuration. From its first frame it asks once
// per callRate seconds, at most maxTime / 1 times, without waiting for earlier answers; the first
// "available" answer ends the asking. Survives scene changes; a second instance removes itself.
class CloudServicesManager : public wp::Component, public wp::ServiceAccess<CloudServicesManager> {
public:
    wp::DependencyStatus dependencyStatus { wp::DependencyStatus::UnavailableOther };
    bool isInitialized { false };
    float callRate { 1.0f };
    float maxTime { 60.0f };
    // Checks started so far, counted in steps of 1.
    float time { 0 };

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    wp::Routine CheckDependencies();
    void OnDependencyStatus(wp::DependencyStatus status);

    bool _isDuplicate { false };
};
