/*
 * Fills, checks and lists the settings through one table that pairs a name with a pointer to the
 * member it stands for. Load reads the JSON file, then the overrides; both end in SetJson, which
 * checks the JSON type and assigns, while Set first turns a bare word into JSON. Validate judges
 * the values themselves after the types are known to fit. Errors travel back as text, empty
 * meaning success, and the first one ends the work. ResolveUrl builds on the content folder that
 * Load stores, so Load comes first.
 */
#include "app/data/AppSettings.h"

#include "engine/core/Runtime.h"
#include "engine/platform/FileStore.h"

#include <charconv>
#include <fmt/format.h>
#include <variant>

namespace {

using Member = std::variant<std::string AppSettings::*, float AppSettings::*, int AppSettings::*, bool AppSettings::*,
    ESaveType AppSettings::*, std::vector<std::string> AppSettings::*>;

// The alternative held by the variant decides how a value is parsed, checked and written. A new
// kind of setting needs an alternative in Member and its own branch in SetJson, whose last branch
// takes whatever is left for a list of texts.
struct Field {
    const char* name;
    Member member;
};

// Built once, on the first call, and constant afterwards, so pointers to its entries stay valid.
// Its order is the order of ToJson, Names and the list of known names in errors. A member without
// a row here can't be set by file or command line and is not listed.
const std::vector<Field>& Fields()
{
    static const std::vector<Field> fields = {
        { "DownloadMainURL", &AppSettings::DownloadMainURL },
        { "RemoteConfigURL", &AppSettings::RemoteConfigURL },
        { "DownloadMaxBytes", &AppSettings::DownloadMaxBytes },
        { "RemoteConfigMaxBytes", &AppSettings::RemoteConfigMaxBytes },
        { "LoadingDuration", &AppSettings::LoadingDuration },
        { "SaveType", &AppSettings::SaveType },
        { "AdsDebug", &AppSettings::AdsDebug },
        { "AppIdentifier", &AppSettings::AppIdentifier },
        { "AppDisplayName", &AppSettings::AppDisplayName },
        { "TargetFrameRate", &AppSettings::TargetFrameRate },
        { "ConsentRequired", &AppSettings::ConsentRequired },
        { "VirtualCamera", &AppSettings::VirtualCamera },
        { "InterstitialAdUnitId", &AppSettings::InterstitialAdUnitId },
        { "RewardedAdUnitId", &AppSettings::RewardedAdUnitId },
        { "BannerAdUnitId", &AppSettings::BannerAdUnitId },
        { "MrecAdUnitId", &AppSettings::MrecAdUnitId },
        { "MediationPlatformName", &AppSettings::MediationPlatformName },
        { "MediationAttributionCode", &AppSettings::MediationAttributionCode },
        { "DirectAppId", &AppSettings::DirectAppId },
        { "DirectInterAdUnitId", &AppSettings::DirectInterAdUnitId },
        { "DirectBannerAdUnitId", &AppSettings::DirectBannerAdUnitId },
        { "AppOpenAdUnitId", &AppSettings::AppOpenAdUnitId },
        { "DirectRequestKeyword", &AppSettings::DirectRequestKeyword },
        { "DirectAttributionCode", &AppSettings::DirectAttributionCode },
        { "NativeAdUnitId", &AppSettings::NativeAdUnitId },
        { "NativeBannerAdUnitId", &AppSettings::NativeBannerAdUnitId },
        { "NativeMrecAdUnitId", &AppSettings::NativeMrecAdUnitId },
        { "CharacterSaveKey", &AppSettings::CharacterSaveKey },
        { "SongSaverKey", &AppSettings::SongSaverKey },
        { "RecordVideoWidth", &AppSettings::RecordVideoWidth },
        { "RecordVideoHeight", &AppSettings::RecordVideoHeight },
        { "RecordVideoLength", &AppSettings::RecordVideoLength },
        { "NotificationContents", &AppSettings::NotificationContents },
    };
    return fields;
}

// Exact, case-sensitive match; null when no row has the name.
const Field* FindField(const std::string& name)
{
    for (auto& f : Fields())
        if (name == f.name)
            return &f;
    return nullptr;
}

std::string KnownNames()
{
    std::string s;
    for (auto& f : Fields())
        s += (s.empty() ? "" : ", ") + std::string(f.name);
    return s;
}

// These words must stay the ones SetJson accepts, or the output of ToJson could not be read back.
const char* SaveTypeName(ESaveType t) { return t == ESaveType::File ? "File" : "Preferences"; }

// Percent-encodes what may not stand in the path of a file:// URL.
std::string UrlPath(const std::string& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte above 127 held in a signed char would be negative, and the
    // shift below would index outside the hex table.
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
            || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else {
            // One byte becomes three characters, high half first: a space (0x20) gives %20, and a
            // two-byte UTF-8 letter gives two such groups. The slash is kept above so the path
            // keeps its separators.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Shared by Validate and ResolveUrl, which both cut off its 10 characters to get the relative
// path.
constexpr std::string_view ContentScheme = "content://";

} // namespace

std::vector<std::string> AppSettings::Names()
{
    std::vector<std::string> names;
    for (auto& f : Fields())
        names.emplace_back(f.name);
    return names;
}

nlohmann::ordered_json AppSettings::ToJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& f : Fields())
        std::visit(
            [&](auto member) {
                using V = std::decay_t<decltype(this->*member)>;
                if constexpr (std::is_same_v<V, ESaveType>)
                    j[f.name] = SaveTypeName(this->*member);
                else
                    j[f.name] = this->*member;
            },
            f.member);
    return j;
}

// Assigns only after the type has matched, so a refused value leaves the member as it was. Ranges
// are not looked at here; the callers run Validate afterwards. The origin opens each message,
// telling whether the file or an override was at fault.
std::string AppSettings::SetJson(const std::string& name, const nlohmann::json& value, const std::string& origin)
{
    const Field* field = FindField(name);
    if (!field)
        return fmt::format("{}: unknown setting \"{}\" (known: {})", origin, name, KnownNames());
    auto wrong = [&](const char* expected) {
        return fmt::format("{}: setting \"{}\" expects {}, got {}", origin, name, expected, value.dump());
    };
    // The lambda is compiled once per member type, so the branches must be "if constexpr": an
    // assignment meant for one type would not compile for the others.
    return std::visit(
        [&](auto member) -> std::string {
            using V = std::decay_t<decltype(this->*member)>;
            if constexpr (std::is_same_v<V, std::string>) {
                if (!value.is_string())
                    return wrong("a text");
                this->*member = value.get<std::string>();
            } else if constexpr (std::is_same_v<V, float>) {
                // Whole numbers pass too, so 3 is as good as 3.0 here. The int branch below is
                // stricter and refuses 2.0.
                if (!value.is_number())
                    return wrong("a number");
                this->*member = value.get<float>();
            } else if constexpr (std::is_same_v<V, int>) {
                if (!value.is_number_integer())
                    return wrong("a whole number");
                this->*member = value.get<int>();
            } else if constexpr (std::is_same_v<V, bool>) {
                if (!value.is_boolean())
                    return wrong("true or false");
                this->*member = value.get<bool>();
            } else if constexpr (std::is_same_v<V, ESaveType>) {
                if (value == "Preferences")
                    this->*member = ESaveType::Preferences;
                else if (value == "File")
                    this->*member = ESaveType::File;
                else
                    return wrong("\"Preferences\" or \"File\"");
            } else {
                if (!value.is_array())
                    return wrong("a list of texts");
                // Gathered aside and moved in at the end, so a wrong element halfway leaves the
                // old list whole. The new list replaces the old one, it does not extend it.
                std::vector<std::string> list;
                for (auto& e : value) {
                    if (!e.is_string())
                        return wrong("a list of texts");
                    list.push_back(e.get<std::string>());
                }
                this->*member = std::move(list);
            }
            return {};
        },
        field->member);
}

std::string AppSettings::Set(const std::string& name, const std::string& value)
{
    const std::string origin = fmt::format("--set {}={}", name, value);
    const Field* field = FindField(name);
    // The null is never used: SetJson fails the same lookup and returns the message with the known
    // names.
    if (!field)
        return SetJson(name, nullptr, origin);
    // Command-line values are bare words; turn them into the JSON the setting expects.
    nlohmann::json json = value;
    // A word that doesn't convert stays a JSON string, and SetJson then refuses it with the
    // message for the expected type. Texts and the save type need no branch because SetJson takes
    // them as strings.
    std::visit(
        [&](auto member) {
            using V = std::decay_t<decltype(this->*member)>;
            if constexpr (std::is_same_v<V, float>) {
                float f = 0;
                auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), f);
                // The whole word must be consumed. "2.5s" parses as 2.5 but stops at the "s", so
                // it stays a string and is refused.
                if (ec == std::errc() && p == value.data() + value.size())
                    json = f;
            } else if constexpr (std::is_same_v<V, int>) {
                int i = 0;
                auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), i);
                if (ec == std::errc() && p == value.data() + value.size())
                    json = i;
            } else if constexpr (std::is_same_v<V, bool>) {
                // 1 and 0 work only on the command line; in the settings file a bool must be true
                // or false.
                if (value == "true" || value == "1")
                    json = true;
                else if (value == "false" || value == "0")
                    json = false;
            } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
                // With exceptions off, malformed text gives a discarded value, which is not an
                // array, so SetJson reports it.
                json = nlohmann::json::parse(value, nullptr, false);
            }
        },
        field->member);
    if (auto error = SetJson(name, json, origin); !error.empty())
        return error;
    // Runs after the assignment, so on an error from here the member already holds the refused
    // value. All checked settings are tested after each override, not just the one that changed.
    return Validate();
}

std::string AppSettings::Load(const std::filesystem::path& contentDir, const std::vector<std::string>& overrides)
{
    // Made absolute now, so that URLs resolved later don't shift if the working directory changes.
    _contentDir = std::filesystem::absolute(contentDir).lexically_normal();
    const auto path = contentDir / "settings.json";
    // A file that is absent falls through and keeps the defaults; one that exists but could not be
    // read is an error.
    if (auto text = wp::FileStore::Read(path)) {
        auto json = nlohmann::json::parse(*text, nullptr, false);
        if (json.is_discarded() || !json.is_object())
            return fmt::format("{}: not a JSON object of settings", path.string());
        for (auto& [name, value] : json.items())
            if (auto error = SetJson(name, value, path.string()); !error.empty())
                return error;
    } else if (wp::FileStore::Exists(path))
        return fmt::format("{}: cannot be read", path.string());
    // The file is judged as a whole, once all its values are in, and before any override: an
    // override can't rescue a bad value in the file.
    if (auto error = Validate(); !error.empty())
        return error;
    for (auto& o : overrides) {
        // Splits at the first "=", so the value may contain more of them: "A=b=c" sets A to "b=c".
        // "NAME=" gives an empty value, while "=x" is refused. A later override of the same name
        // wins.
        auto eq = o.find('=');
        if (eq == std::string::npos || eq == 0)
            return fmt::format("--set {}: expected NAME=VALUE", o);
        if (auto error = Set(o.substr(0, eq), o.substr(eq + 1)); !error.empty())
            return error;
    }
    return {};
}

std::string AppSettings::Validate() const
{
    for (auto [name, url] : { std::pair { "DownloadMainURL", &DownloadMainURL }, std::pair { "RemoteConfigURL", &RemoteConfigURL } }) {
        const std::string& u = *url;
        if (u.starts_with(ContentScheme)) {
            std::filesystem::path rel(u.substr(ContentScheme.size()));
            bool escapes = rel.is_absolute();
            for (auto& part : rel)
                escapes = escapes || part == "..";
            if (escapes)
                return fmt::format("setting \"{}\": \"{}\" must name a place inside the content folder", name, u);
        } else if (!u.starts_with("http://") && !u.starts_with("https://") && !u.starts_with("file://"))
            return fmt::format("setting \"{}\": \"{}\" must start with http://, https://, file:// or content://", name, u);
    }
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // as well. RecordVideoLength below is tested the same way.
    if (!(LoadingDuration >= 0))
        return fmt::format("setting \"LoadingDuration\": {} must not be negative", LoadingDuration);
    if (DownloadMaxBytes <= 0 || RemoteConfigMaxBytes <= 0)
        return "settings \"DownloadMaxBytes\" and \"RemoteConfigMaxBytes\" must be positive";
    if (TargetFrameRate <= 0)
        return fmt::format("setting \"TargetFrameRate\": {} must be positive", TargetFrameRate);
    if (RecordVideoWidth <= 0 || RecordVideoHeight <= 0 || RecordVideoWidth % 2 || RecordVideoHeight % 2)
        return "settings \"RecordVideoWidth\" and \"RecordVideoHeight\" must be positive and even";
    if (!(RecordVideoLength > 0))
        return "setting \"RecordVideoLength\" must be positive";
    if (VirtualCamera != "auto" && VirtualCamera != "on" && VirtualCamera != "off")
        return fmt::format("setting \"VirtualCamera\": \"{}\" must be auto, on or off", VirtualCamera);
    return {};
}

std::string AppSettings::ResolveUrl(const std::string& url) const
{
    if (!url.starts_with(ContentScheme))
        return url;
    std::string rel = url.substr(ContentScheme.size());
    // Before Load has run, the folder is empty and the working directory stands in for it.
    std::string base = _contentDir.empty() ? std::filesystem::current_path().string() : _contentDir.string();
    std::string path = base;
    // A folder given with a trailing slash keeps it through normalization, so one is added only
    // when missing.
    if (!path.ends_with('/'))
        path += '/';
    path += rel;
    return "file://" + UrlPath(path);
}

// Looks the service up on each call, so settings provided later are picked up by the next call.
// The fallback object never goes through Load and holds just the built-in values.
const AppSettings& AppSettings::Current()
{
    if (wp::Runtime::HasCurrent())
        if (auto* provided = wp::Runtime::Current().GetServices().Find<AppSettings>())
            return *provided;
    static const AppSettings defaults;
    return defaults;
}
