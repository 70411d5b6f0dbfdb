#pragma once
#include "engine/core/Component.h"
#include "engine/core/ServiceAccess.h"
#include "engine/platform/RemoteConfigService.h"

#include <functional>
#include <string>

// The remotely tunable switches and numbers that steer the ads. The fields hold the values in
// force for this run: the ones stored by the last successful fetch (or the built-in defaults)
// from creation on, replaced by freshly fetched ones as soon as a fetch succeeds. Readers look at
// the fields of `instance` when they need a value; there is no change notification besides
// OnFetchDone.
//
// Each key below is both the remote key and the preference key; booleans are stored as 1 or 0.
class RemoteConfigControl : public wp::Component, public wp::ServiceAccess<RemoteConfigControl> {
public:
    static constexpr const char* KeyAppOpenOnOff = "app_open_on_off";
    static constexpr const char* KeyAdsInterval = "ads_interval";
    static constexpr const char* KeyShowMrec = "show_mrec";
    static constexpr const char* KeyNativeAdOnOff = "native_ad_on_off";
    static constexpr const char* KeyMrecCollapLifeTime = "mrec_collap_life_time";
    static constexpr const char* KeyMrecCollapReloadTime = "mrec_collap_reload_time";
    static constexpr const char* KeyNativeAdIntroOnOff = "native_ad_intro_on_off";
    static constexpr const char* KeyNativeAdInterOnOff = "native_ad_inter_on_off";

    // Find() and Get() answer the one created last, until it is destroyed.

    // Runs after every fetch completion, whatever its outcome.
    std::function<void()> OnFetchDone {};
    bool isDataFetched { false };
    bool app_open_on_off { true };
    int ads_interval { 25 };
    bool show_mrec { true };
    bool native_ad_on_off { true };
    int mrec_collap_life_time { 5 };
    int mrec_collap_reload_time { 25 };
    bool native_ad_intro_on_off { true };
    bool native_ad_inter_on_off { true };
    bool isRemoteConfigInitialized { false };

    // Called by CloudServicesManager once the cloud services are ready: loads the stored values,
    // gives them to the service as its defaults and fetches.
    void InitializeRemoteConfig();
    void LoadData();
    // Writes the eight values to the preferences and saves them to disk.
    void SaveData();
    void FetchDataAsync();
    void FetchComplete(wp::RemoteFetchState task);
    // Takes the eight values from the service into the fields, stores them, sets isDataFetched.
    void RefrectProperties();

protected:
    // Survives scene changes: the ad managers read it for the whole run.
    void Awake() override;
    void OnDestroy() override;

private:
    wp::RemoteConfigService* Service() const;
};
