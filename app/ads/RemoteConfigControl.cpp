/*
 * Keeps eight ad settings in step between the fields, the preferences and the remote service.
 * Awake loads the stored values; InitializeRemoteConfig loads them again, hands them to the
 * service as defaults and starts a fetch. The fetch ends in FetchComplete, which on success calls
 * RefrectProperties to read the values into the fields and store them for the next run. After a
 * failed fetch the fields stay as they were, and OnFetchDone is called in both cases if it is set.
 */
#include "app/ads/RemoteConfigControl.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace {

// The date-time text form of log lines: "MM/dd/yyyy HH:mm:ss".
std::string DateTimeText(const wp::DateTime& t)
{
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", t.month, t.day, t.year, t.hour, t.minute, t.second);
}

// Returns the remote value only if it reads as a boolean. Otherwise the caller's current value
// comes back, so one badly entered key does not disturb the others.
bool ReadBool(const wp::RemoteConfigService& service, const char* key, bool current)
{
    const wp::RemoteConfigValue value = service.GetValue(key);
    if (auto b = value.BooleanValue())
        return *b;
    wp::Log::Warning("Remote value {} is not a switch: \"{}\"; keeping {}.", key, value.StringValue(), current);
    return current;
}

// Whole seconds, truncated. Out-of-range numbers are clamped rather than converted (which would
// be undefined), and a negative duration means no wait at all.
int ReadSeconds(const wp::RemoteConfigService& service, const char* key, int current)
{
    const wp::RemoteConfigValue value = service.GetValue(key);
    auto d = value.DoubleValue();
    if (!d) {
        wp::Log::Warning("Remote value {} is not a number: \"{}\"; keeping {}.", key, value.StringValue(), current);
        return current;
    }
    // Truncated before the range checks: 25.9 gives 25, and 0.5 becomes 0, the same result as for
    // a negative number.
    const double seconds = std::trunc(*d);
    if (seconds <= 0)
        return 0;
    // The largest int is caught here too, so the cast below only sees smaller numbers.
    if (seconds >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(seconds);
}

} // namespace

void RemoteConfigControl::Awake()
{
    GetRuntime().GetServices().Provide<RemoteConfigControl>(this, weak_from_this());
    GetRuntime().DontDestroyOnLoad(GetObject());
    // The stored values apply from the start of the run, also when the cloud services never
    // become ready and remote configuration is never started.
    LoadData();
}

void RemoteConfigControl::OnDestroy()
{
    // Passes this object along, so the withdrawal names the instance that is going away.
    GetRuntime().GetServices().Withdraw<RemoteConfigControl>(this);
}

wp::RemoteConfigService* RemoteConfigControl::Service() const
{
    return GetRuntime().GetServices().Find<wp::RemoteConfigService>();
}

void RemoteConfigControl::InitializeRemoteConfig()
{
    // Read again so that the defaults below come from what is stored now, not from what Awake
    // found earlier.
    LoadData();
    auto* service = Service();
    if (!service) {
        wp::Log::Error("Remote configuration service is not available.");
        return;
    }
    // The defaults are the values in force, not the built-in ones, so results of an earlier
    // successful fetch carry over. A new setting needs a line here as well as in LoadData,
    // SaveData and RefrectProperties.
    nlohmann::json defaults = nlohmann::json::object();
    defaults[KeyAppOpenOnOff] = app_open_on_off;
    defaults[KeyAdsInterval] = ads_interval;
    defaults[KeyShowMrec] = show_mrec;
    defaults[KeyNativeAdOnOff] = native_ad_on_off;
    defaults[KeyMrecCollapLifeTime] = mrec_collap_life_time;
    defaults[KeyMrecCollapReloadTime] = mrec_collap_reload_time;
    defaults[KeyNativeAdIntroOnOff] = native_ad_intro_on_off;
    defaults[KeyNativeAdInterOnOff] = native_ad_inter_on_off;
    service->SetDefaults(defaults);
    wp::Log::Info("RemoteConfig configured and ready!");
    // Set before the fetch has answered: it says that the service has its defaults, while
    // isDataFetched says that remote values were taken over.
    isRemoteConfigInitialized = true;
    FetchDataAsync();
}

void RemoteConfigControl::LoadData()
{
    auto& prefs = GetRuntime().Prefs();
    // A missing key gives the fallback, and a stored number counts as true only if it is exactly
    // 1; a stored 2 reads as false.
    auto readBool = [&](const char* key, bool fallback) { return prefs.GetInt(key, fallback ? 1 : 0) == 1; };
    app_open_on_off = readBool(KeyAppOpenOnOff, true);
    // The fallbacks here repeat the field initialisers in the class. They overwrite those when
    // nothing is stored, so a changed default has to be changed in both places.
    ads_interval = prefs.GetInt(KeyAdsInterval, 25);
    show_mrec = readBool(KeyShowMrec, true);
    native_ad_on_off = readBool(KeyNativeAdOnOff, true);
    mrec_collap_life_time = prefs.GetInt(KeyMrecCollapLifeTime, 5);
    mrec_collap_reload_time = prefs.GetInt(KeyMrecCollapReloadTime, 25);
    native_ad_intro_on_off = readBool(KeyNativeAdIntroOnOff, true);
    native_ad_inter_on_off = readBool(KeyNativeAdInterOnOff, true);
}

void RemoteConfigControl::SaveData()
{
    auto& prefs = GetRuntime().Prefs();
    prefs.SetInt(KeyAppOpenOnOff, app_open_on_off ? 1 : 0);
    prefs.SetInt(KeyAdsInterval, ads_interval);
    prefs.SetInt(KeyShowMrec, show_mrec ? 1 : 0);
    prefs.SetInt(KeyNativeAdOnOff, native_ad_on_off ? 1 : 0);
    prefs.SetInt(KeyMrecCollapLifeTime, mrec_collap_life_time);
    prefs.SetInt(KeyMrecCollapReloadTime, mrec_collap_reload_time);
    prefs.SetInt(KeyNativeAdIntroOnOff, native_ad_intro_on_off ? 1 : 0);
    prefs.SetInt(KeyNativeAdInterOnOff, native_ad_inter_on_off ? 1 : 0);
    // Written through at once, so a run that ends in a crash still starts the next one with the
    // fetched values.
    if (!prefs.Save())
        wp::Log::Error("Could not save the remote configuration values.");
}

void RemoteConfigControl::FetchDataAsync()
{
    wp::Log::Info("Fetching data...");
    auto* service = Service();
    if (!service) {
        wp::Log::Error("Remote configuration service is not available.");
        return;
    }
    // The answer may arrive after this component is gone. A weak pointer does not keep it alive,
    // and the destroyed check covers an object that is still referenced but already torn down.
    std::weak_ptr<wp::Component> weak = Weak();
    service->FetchAsync(0, [weak](wp::RemoteFetchState state) {
        auto self = weak.lock();
        if (self && !self->IsDestroyed())
            static_cast<RemoteConfigControl*>(self.get())->FetchComplete(state);
    });
}

void RemoteConfigControl::FetchComplete(wp::RemoteFetchState task)
{
    // The state passed in only chooses the log line; whether values are taken over depends on the
    // status the service reports below.
    if (task == wp::RemoteFetchState::Canceled)
        wp::Log::Info("Fetch canceled.");
    else if (task == wp::RemoteFetchState::Faulted)
        wp::Log::Warning("Fetch encountered an error.");
    else
        wp::Log::Info("Fetch completed successfully!");

    if (auto* service = Service()) {
        const wp::RemoteFetchInfo info = service->Info();
        switch (info.lastFetchStatus) {
        case wp::RemoteLastFetchStatus::Success:
            service->ActivateAsync();
            wp::Log::Info("Remote data loaded and ready (last fetch time {}).", DateTimeText(info.fetchTime));
            // The only path from a fetch to the fields; the failure and pending cases leave them
            // and the preferences alone.
            RefrectProperties();
            break;
        case wp::RemoteLastFetchStatus::Failure:
            switch (info.lastFetchFailureReason) {
            case wp::RemoteFetchFailureReason::Error:
                wp::Log::Warning("Fetch failed for unknown reason");
                // The service knows more than the status it reports; say it for whoever reads the log.
                if (!info.failureDetail.empty())
                    wp::Log::Warning("Remote configuration fetch failed: {}", info.failureDetail);
                break;
            case wp::RemoteFetchFailureReason::Throttled:
                wp::Log::Warning("Fetch throttled until {}", DateTimeText(info.throttledEndTime));
                break;
            case wp::RemoteFetchFailureReason::Invalid:
                break;
            }
            break;
        case wp::RemoteLastFetchStatus::Pending:
            wp::Log::Info("Latest Fetch call still pending.");
            break;
        }
    }

    // Also runs after a failed or cancelled fetch and when no service was found. A listener that
    // needs fresh values has to check for them; isDataFetched is never set back, so it may stem
    // from an earlier fetch.
    if (OnFetchDone)
        OnFetchDone();
}

void RemoteConfigControl::RefrectProperties()
{
    auto* service = Service();
    if (!service)
        return;
    // Each read is given the field's present value as its fallback. If ads_interval is 25 and the
    // remote text is not a number, it stays 25 while the other fields are still updated.
    app_open_on_off = ReadBool(*service, KeyAppOpenOnOff, app_open_on_off);
    ads_interval = ReadSeconds(*service, KeyAdsInterval, ads_interval);
    show_mrec = ReadBool(*service, KeyShowMrec, show_mrec);
    native_ad_on_off = ReadBool(*service, KeyNativeAdOnOff, native_ad_on_off);
    mrec_collap_life_time = ReadSeconds(*service, KeyMrecCollapLifeTime, mrec_collap_life_time);
    mrec_collap_reload_time = ReadSeconds(*service, KeyMrecCollapReloadTime, mrec_collap_reload_time);
    native_ad_intro_on_off = ReadBool(*service, KeyNativeAdIntroOnOff, native_ad_intro_on_off);
    native_ad_inter_on_off = ReadBool(*service, KeyNativeAdInterOnOff, native_ad_inter_on_off);
    // Saved after all eight reads, so the preferences receive one complete set, including the
    // values that were kept.
    SaveData();
    isDataFetched = true;
}
