#pragma once
#include "engine/core/Math.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One house ad: what the local ad service draws for it.
struct HouseAdCreative {
    std::string id {};
    std::string headline {};
    std::string body {};
    std::string cta { "Open" };
    std::string advertiser {};
    wp::Color background { 0.18f, 0.2f, 0.36f, 1 };
    wp::Color accent { 1, 0.8f, 0.2f, 1 };
    // A picture of the content pack by file name; empty: the ad is drawn from panels and text.
    std::string picture {};
    // Formats this creative serves ("interstitial", ...); empty: all of them.
    std::vector<std::string> formats {};

    // What a native ad of this creative is made of (pictures of the content pack). A creative
    // without an icon serves no native ads. The main picture's size is stated here, as a network
    // reports it; its height decides the app's layout.
    struct NativeParts {
        std::string icon {};
        std::string image {};
        int imageWidth { 0 };
        int imageHeight { 0 };
    };
    NativeParts native {};
};

// How the local ad service serves one format.
struct HouseAdFormatSettings {
    bool fill { true };                // loads succeed (the knob ads.<format>.fill overrides)
    double loadSeconds { 1 };          // how long a load takes (knob ads.<format>.load_seconds)
    double loadFailureRate { 0 };      // share of filled loads that still fail, 0..1
    double displayFailureRate { 0 };   // share of shows that fail to display, 0..1
    double revenueUsd { 0 };           // paid per impression
    std::string serviceFormat {};      // the format name events report ("INTER", ...)
    double closeAfterSeconds { 3 };    // full-screen: when the close button appears
    double watchSeconds { 0 };         // rewarded: how long until the reward is earned
};

// The house-ad inventory of the local ad service (content/ads/inventory.json).
struct HouseAdInventory {
    std::string network { "HouseAds" };
    float screenDensity { 3 };
    std::string rewardLabel { "reward" };
    int rewardAmount { 1 };
    std::map<std::string, HouseAdFormatSettings> formats {};
    std::vector<HouseAdCreative> creatives {};
    // Native ads: the AdChoices logo every one carries, and the adapter named in their response.
    std::string adChoicesLogo { "native_adchoices.png" };
    std::string nativeAdapter { "HouseAdsNativeAdapter" };

    // The settings of a format (the built-in ones when the inventory does not name it).
    const HouseAdFormatSettings& Format(const std::string& format) const;
    // Creatives serving the format (for "native": only those with native parts).
    std::vector<const HouseAdCreative*> CreativesFor(const std::string& format) const;

    // Built-in inventory: used when the file is missing, and as the base the file overrides.
    static HouseAdInventory Defaults();
    // Parses the inventory; nothing (with the reason in error) when the text is not a valid one.
    static std::optional<HouseAdInventory> Parse(const std::string& json, std::string* error = nullptr);
    // Reads the file; the built-in inventory, with an error logged, when it is missing or bad.
    static HouseAdInventory Load(const std::filesystem::path& file);
};
