#pragma once
#include "app/data/ESaveType.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The app's settings: what the scenes of a phone build would carry (server addresses, durations,
// ad account ids, preference keys). Built-in defaults, overridden by the content folder's
// settings.json, overridden again by `--set NAME=VALUE`. Names are the member names.
//
// URL settings may start with "content://": the rest is a path inside the content folder, and
// the URL used is the file:// URL of that file (ResolveUrl).
class AppSettings {
public:
    std::string DownloadMainURL { "content://server/videos/" };
    std::string RemoteConfigURL { "content://remote_config.json" };
    // Largest clip the video store accepts from a server, in bytes (64 MiB).
    int DownloadMaxBytes { 64 * 1024 * 1024 };
    // Largest remote configuration document read, in bytes (1 MiB).
    int RemoteConfigMaxBytes { 1024 * 1024 };
    float LoadingDuration { 3.0f };
    ESaveType SaveType { ESaveType::Preferences };
    bool AdsDebug { false };
    std::string AppIdentifier { "com.wobblepop.app" };
    std::string AppDisplayName { "Wobblepop" };
    int TargetFrameRate { 60 };
    // Whether the consent form is asked for at the first start. Analytics and attribution stay on
    // the device, so the desktop build does not need it; a build for a region that does turns it on.
    bool ConsentRequired { false };
    // The window's "Virtual camera" (a painted room) beside the machine's cameras: "auto" (only
    // when no camera is found), "on" or "off".
    std::string VirtualCamera { "auto" };

    // Mediation ad account.
    std::string InterstitialAdUnitId { "house-interstitial" };
    std::string RewardedAdUnitId { "house-rewarded" };
    std::string BannerAdUnitId { "house-banner" };
    std::string MrecAdUnitId { "house-mrec" };
    std::string MediationPlatformName { "wobblepop_house" };
    std::string MediationAttributionCode { "house_mediation" };
    // Direct ad network account (empty ids are unused units).
    std::string DirectAppId {};
    std::string DirectInterAdUnitId { "direct-interstitial" };
    std::string DirectBannerAdUnitId {};
    std::string AppOpenAdUnitId { "direct-app-open" };
    std::string DirectRequestKeyword { "wobblepop" };
    std::string DirectAttributionCode { "house_direct" };
    std::string NativeAdUnitId { "native" };
    std::string NativeBannerAdUnitId { "native-banner" };
    std::string NativeMrecAdUnitId { "native-mrec" };

    // Preference keys the scenes choose.
    std::string CharacterSaveKey { "CharacterType" };
    std::string SongSaverKey { "CurrentSong" };

    // Recording.
    int RecordVideoWidth { 720 };
    int RecordVideoHeight { 1280 };
    float RecordVideoLength { 10.0f };

    // Reminder texts, one picked at random per reminder.
    std::vector<std::string> NotificationContents { "Your friends are waiting for a call!",
        "Someone new wants to chat with you.", "Come back and dance with Woodknocker!" };

    // Reads <contentDir>/settings.json (a missing file keeps the defaults), then applies each
    // "NAME=VALUE". Returns a message naming the problem, or empty on success.
    std::string Load(const std::filesystem::path& contentDir, const std::vector<std::string>& overrides = {});
    // One `--set` override, VALUE written as on the command line ("true", "2.5", "File", or for
    // a list a JSON array).
    std::string Set(const std::string& name, const std::string& value);

    // "content://path" → the file:// URL of <content>/path; anything else unchanged.
    std::string ResolveUrl(const std::string& url) const;
    std::string ResolvedDownloadMainURL() const { return ResolveUrl(DownloadMainURL); }
    std::string ResolvedRemoteConfigURL() const { return ResolveUrl(RemoteConfigURL); }
    const std::filesystem::path& ContentDir() const { return _contentDir; }

    // Every setting with its current value, in declaration order.
    nlohmann::ordered_json ToJson() const;
    static std::vector<std::string> Names();

    // The settings the app runs with (provided as a runtime service at start); the defaults when
    // none were provided.
    static const AppSettings& Current();

private:
    std::string SetJson(const std::string& name, const nlohmann::json& value, const std::string& origin);
    std::string Validate() const;

    std::filesystem::path _contentDir {};
};
