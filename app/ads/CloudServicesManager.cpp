/*
 * Polls the cloud services from a routine and, on an "available" answer, creates the default app
 * and then starts remote configuration. Awake settles whether this instance is a duplicate, Start
 * launches the routine, and the answers come back through OnDependencyStatus, whose isInitialized
 * flag ends the loop.
 */
#include "app/ads/CloudServicesManager.h"

#include "app/ads/RemoteConfigControl.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "framework/SurvivingInstance.h"

void CloudServicesManager::Awake()
{
    // Must be worked out before ProvideSurvivingInstance, which may change what Find returns.
    // Start relies on it to keep a duplicate from polling.
    _isDuplicate = Find() && Find() != this;
    ProvideSurvivingInstance(this);
}

void CloudServicesManager::OnDestroy()
{
    GetRuntime().GetServices().Withdraw<CloudServicesManager>(this);
}

void CloudServicesManager::Start()
{
    if (_isDuplicate)
        return;
    StartRoutine(CheckDependencies());
}

wp::Routine CloudServicesManager::CheckDependencies()
{
    // With the defaults, time climbs from 0 to 60 in steps of 1, which makes 60 checks. A
    // different callRate changes their spacing, not their number.
    while (!isInitialized && time < maxTime) {
        time += 1.0f;
        // An answer can arrive after this manager is gone, so the callback holds a weak reference
        // and checks it before use.
        std::weak_ptr<wp::Component> weak = Weak();
        auto answer = [weak](wp::DependencyStatus status) {
            auto self = weak.lock();
            if (self && !self->IsDestroyed())
                static_cast<CloudServicesManager*>(self.get())->OnDependencyStatus(status);
        };
        if (auto* cloud = GetRuntime().GetServices().Find<wp::CloudServices>())
            cloud->CheckAndFixDependenciesAsync(answer);
        else // no cloud services at all: every check answers later, like a real one that finds nothing
            GetRuntime().Dispatcher().Post([answer] { answer(wp::DependencyStatus::UnavailableMissing); });
        co_await wp::WaitSeconds(callRate);
    }
}

void CloudServicesManager::OnDependencyStatus(wp::DependencyStatus status)
{
    dependencyStatus = status;
    if (status != wp::DependencyStatus::Available) {
        wp::Log::Error("Could not resolve all cloud service dependencies: {}", wp::DependencyStatusName(status));
        return;
    }
    wp::Log::Error("Cloud services are ready.");
    isInitialized = true;
    if (auto* cloud = GetRuntime().GetServices().Find<wp::CloudServices>())
        cloud->CreateDefaultApp();
    if (auto* remote = RemoteConfigControl::Find())
        remote->InitializeRemoteConfig();
    else
        wp::Log::Error("No RemoteConfigControl to start.");
}
