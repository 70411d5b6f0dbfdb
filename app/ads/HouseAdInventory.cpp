/*
 * Builds the house-ad inventory from JSON text laid over built-in values, and looks up the
 * settings and creatives of a format. Load reads the file and passes its text to Parse, which
 * starts from Defaults and overrides what the text names. The first error rejects the whole text,
 * and Load then returns plain Defaults, so its caller gets a usable inventory either way. The
 * lookups hand out references and pointers into the inventory, which must therefore outlive them.
 */
#include "app/ads/HouseAdInventory.h"

#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Accepts "#RRGGBB" and "#RRGGBBAA", in either letter case; alpha is 255 when left out. "#FF8000"
// gives 255, 128, 0, 255. Other text gives nothing, and the caller keeps the colour it had.
std::optional<wp::Color> ParseColor(const std::string& text)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    // Reads two digits: "c8" is 12 * 16 + 8 = 200. A valid pair lies in 0..255, so -1 can mark a
    // bad digit. The length test above keeps the reads inside the string.
    auto hex = [&](size_t at) -> int {
        int v = 0;
        for (size_t i = at; i < at + 2; ++i) {
            char c = text[i];
            v *= 16;
            if (c >= '0' && c <= '9')
                v += c - '0';
            else if (c >= 'a' && c <= 'f')
                v += c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v += c - 'A' + 10;
            else
                return -1;
        }
        return v;
    };
    int r = hex(1), g = hex(3), b = hex(5), a = text.size() == 9 ? hex(7) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0)
        return std::nullopt;
    return wp::Color::FromBytes(r, g, b, a);
}

// Limits a share to 0..1, so 1.5 becomes 1. A value that is not a number throws, which Parse turns
// into a rejection.
double Rate(const json& j, const char* key, double fallback)
{
    return std::clamp(j.value(key, fallback), 0.0, 1.0);
}

} // namespace

const HouseAdFormatSettings& HouseAdInventory::Format(const std::string& format) const
{
    auto it = formats.find(format);
    if (it != formats.end())
        return it->second;
    // Static, because a reference to it is returned. A format missing from the map gets the plain
    // defaults of the struct, with no revenue and no service format name.
    static const HouseAdFormatSettings fallback {};
    return fallback;
}

// The pointers refer to elements of creatives and dangle once that vector is changed or destroyed.
// The result is empty when nothing serves the format.
std::vector<const HouseAdCreative*> HouseAdInventory::CreativesFor(const std::string& format) const
{
    std::vector<const HouseAdCreative*> out;
    for (auto& c : creatives) {
        // Tested before the format list, so a creative that names "native" itself is still left
        // out without an icon.
        if (format == "native" && c.native.icon.empty())
            continue;
        if (c.formats.empty() || std::find(c.formats.begin(), c.formats.end(), format) != c.formats.end())
            out.push_back(&c);
    }
    return out;
}

HouseAdInventory HouseAdInventory::Defaults()
{
    HouseAdInventory inv;
    // The values follow the field order of HouseAdFormatSettings: fill, load seconds, load failure
    // rate, display failure rate, revenue, service format, close seconds, watch seconds.
    // Reordering those fields would change what these rows mean. The rewarded row thus shows its
    // close button after 3 s and earns the reward after 5 s.
    inv.formats["interstitial"] = { true, 1.0, 0, 0, 0.012, "INTER", 3, 0 };
    inv.formats["rewarded"] = { true, 1.0, 0, 0, 0.025, "REWARDED", 3, 5 };
    inv.formats["direct_interstitial"] = { true, 1.0, 0, 0, 0.008, "INTER", 3, 0 };
    inv.formats["app_open"] = { true, 1.0, 0, 0, 0.006, "APP_OPEN", 2, 0 };
    inv.formats["direct_banner"] = { true, 0.5, 0, 0, 0.0004, "BANNER", 0, 0 };
    inv.formats["banner"] = { true, 0.5, 0, 0, 0.0004, "BANNER", 0, 0 };
    inv.formats["mrec"] = { true, 0.5, 0, 0, 0.0009, "MREC", 0, 0 };
    inv.formats["native"] = { true, 0.5, 0, 0, 0.0006, "NATIVE", 0, 0 };
    // Names no formats and has an icon, so this one creative serves every format, native included.
    HouseAdCreative c;
    c.id = "wobblepop";
    c.headline = "Wobblepop";
    c.body = "Calls, chats and dances with your favourite characters.";
    c.cta = "Play now";
    c.advertiser = "Wobblepop";
    c.native = { "app_icon.png", "logo.png", 900, 192 };
    inv.creatives.push_back(c);
    return inv;
}

std::optional<HouseAdInventory> HouseAdInventory::Parse(const std::string& text, std::string* error)
{
    auto fail = [&](std::string why) -> std::optional<HouseAdInventory> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    // With exceptions off, a syntax error yields a discarded value instead of a throw.
    json root = json::parse(text, nullptr, /*allow_exceptions*/ false);
    if (root.is_discarded() || !root.is_object())
        return fail("not a JSON object");
    // value() and get() throw when a key is present with the wrong type. The catch below turns
    // that into a failed parse, so "fill": "yes" rejects the whole text with the library's
    // message.
    try {
        HouseAdInventory inv = Defaults();
        inv.network = root.value("network", inv.network);
        inv.screenDensity = root.value("screen_density", inv.screenDensity);
        // The negated form also turns down NaN, which "<= 0" would let through.
        if (!(inv.screenDensity > 0))
            return fail("screen_density must be above 0");
        inv.adChoicesLogo = root.value("adchoices_logo", inv.adChoicesLogo);
        inv.nativeAdapter = root.value("native_adapter", inv.nativeAdapter);
        // A reward that is not an object is passed over and the defaults stay, whereas formats or
        // creatives of the wrong type reject the text.
        if (root.contains("reward") && root["reward"].is_object()) {
            inv.rewardLabel = root["reward"].value("label", inv.rewardLabel);
            inv.rewardAmount = root["reward"].value("amount", inv.rewardAmount);
        }
        if (root.contains("formats")) {
            if (!root["formats"].is_object())
                return fail("formats must be an object");
            for (auto& [name, f] : root["formats"].items()) {
                if (!f.is_object())
                    return fail("format " + name + " must be an object");
                // Works on a copy of the current settings, so keys left out keep their values. An
                // "interstitial" entry with only load_seconds -2 ends with a load time of 0 and
                // its revenue still at 0.012. A new name starts from the struct's defaults and is
                // added to the map.
                HouseAdFormatSettings s = inv.Format(name);
                s.fill = f.value("fill", s.fill);
                s.loadSeconds = std::max(0.0, f.value("load_seconds", s.loadSeconds));
                s.loadFailureRate = Rate(f, "load_failure_rate", s.loadFailureRate);
                s.displayFailureRate = Rate(f, "display_failure_rate", s.displayFailureRate);
                s.revenueUsd = std::max(0.0, f.value("revenue_usd", s.revenueUsd));
                s.serviceFormat = f.value("service_format", s.serviceFormat);
                s.closeAfterSeconds = std::max(0.0, f.value("close_after_seconds", s.closeAfterSeconds));
                s.watchSeconds = std::max(0.0, f.value("watch_seconds", s.watchSeconds));
                inv.formats[name] = s;
            }
        }
        if (root.contains("creatives")) {
            if (!root["creatives"].is_array())
                return fail("creatives must be a list");
            // A creatives list replaces the built-in creative instead of adding to it. The
            // emptiness check after the loop then ensures that a parsed inventory has at least one
            // creative.
            inv.creatives.clear();
            for (auto& c : root["creatives"]) {
                if (!c.is_object())
                    return fail("a creative must be an object");
                HouseAdCreative cr;
                cr.id = c.value("id", std::string());
                cr.headline = c.value("headline", std::string());
                if (cr.headline.empty())
                    return fail("creative " + cr.id + " has no headline");
                cr.body = c.value("body", std::string());
                cr.cta = c.value("cta", cr.cta);
                cr.advertiser = c.value("advertiser", cr.advertiser);
                cr.picture = c.value("picture", std::string());
                // A missing or malformed colour string keeps the default colour; it does not
                // reject the creative.
                if (auto col = ParseColor(c.value("background", std::string())))
                    cr.background = *col;
                if (auto col = ParseColor(c.value("accent", std::string())))
                    cr.accent = *col;
                if (c.contains("formats"))
                    cr.formats = c["formats"].get<std::vector<std::string>>();
                // The native block may be left out, but once present it needs an icon. Its image
                // is optional, yet an image without a positive width and height is refused, since
                // the layout relies on the stated size.
                if (c.contains("native")) {
                    const json& n = c["native"];
                    if (!n.is_object())
                        return fail("creative " + cr.id + ": native must be an object");
                    cr.native.icon = n.value("icon", std::string());
                    cr.native.image = n.value("image", std::string());
                    cr.native.imageWidth = n.value("image_width", 0);
                    cr.native.imageHeight = n.value("image_height", 0);
                    if (cr.native.icon.empty())
                        return fail("creative " + cr.id + ": a native ad needs an icon");
                    if (!cr.native.image.empty() && (cr.native.imageWidth <= 0 || cr.native.imageHeight <= 0))
                        return fail("creative " + cr.id + ": the native image needs its width and height");
                }
                inv.creatives.push_back(std::move(cr));
            }
            if (inv.creatives.empty())
                return fail("no creatives");
        }
        return inv;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

HouseAdInventory HouseAdInventory::Load(const std::filesystem::path& file)
{
    auto text = wp::FileStore::Read(file);
    if (!text) {
        wp::Log::Error("Ad inventory {} is missing: the built-in house ads are served", file.string());
        return Defaults();
    }
    std::string error;
    if (auto inv = Parse(*text, &error))
        return *inv;
    wp::Log::Error("Ad inventory {} is not valid ({}): the built-in house ads are served", file.string(), error);
    return Defaults();
}
