/*
 * Checks how the settings are built up: built-in defaults first, then settings.json from the
 * content folder if there is one, then the NAME=VALUE overrides. Load returns an empty text on
 * success and otherwise a message about the setting or file at fault. The last two tests hold the
 * shipped files against the expected defaults, so a value changed on one side alone makes them
 * fail.
 */
#include "DataTestSupport.h"

#include "app/data/AppSettings.h"
#include "engine/platform/HttpClient.h"

#include <gtest/gtest.h>

using namespace datatest;

TEST(AppSettings, DefaultsResolveContentUrlsInsideTheContentFolder)
{
    TempDir dir;
    // The space in the folder name puts the escaping to the test: "my content" must appear in the
    // URLs as "my%20content". No settings.json is written, so the values are the built-in ones.
    const fs::path content = dir.path / "my content";
    WriteBytes(content / "remote_config.json", R"({"ads_interval":40})");
    AppSettings s;
    ASSERT_EQ(s.Load(content), "");
    EXPECT_EQ(s.SaveType, ESaveType::Preferences);
    EXPECT_EQ(s.ResolvedRemoteConfigURL(), "file://" + dir.path.string() + "/my%20content/remote_config.json");
    EXPECT_EQ(s.ResolvedDownloadMainURL(), "file://" + dir.path.string() + "/my%20content/server/videos/");
    // The resolved URL is one the HTTP client reads.
    auto fetched = wp::HttpClient::Fetch(s.ResolvedRemoteConfigURL());
    ASSERT_TRUE(fetched.Ok()) << fetched.error;
    EXPECT_EQ(fetched.body, R"({"ads_interval":40})");
    EXPECT_EQ(s.ResolveUrl("https://cdn.example/v/"), "https://cdn.example/v/");
}

TEST(AppSettings, CommandLineOverridesWinOverTheSettingsFile)
{
    TempDir dir;
    WriteBytes(dir.path / "settings.json",
        R"({"LoadingDuration": 5, "AdsDebug": true, "AppIdentifier": "org.example.file", "SaveType": "File"})");
    AppSettings s;
    // An override is read by the type of its setting: a number, a name from a fixed set, plain
    // text, or a JSON array for the list of notification texts.
    ASSERT_EQ(s.Load(dir.path,
                  { "LoadingDuration=0.25", "SaveType=Preferences", "DownloadMainURL=http://127.0.0.1:9/v/",
                      "AppIdentifier=a=b", "NotificationContents=[\"one\",\"two\"]", "RecordVideoWidth=540" }),
        "");
    EXPECT_FLOAT_EQ(s.LoadingDuration, 0.25f);
    EXPECT_TRUE(s.AdsDebug); // from the file
    EXPECT_EQ(s.SaveType, ESaveType::Preferences);
    EXPECT_EQ(s.DownloadMainURL, "http://127.0.0.1:9/v/");
    EXPECT_EQ(s.AppIdentifier, "a=b"); // only the first "=" separates the name
    EXPECT_EQ(s.NotificationContents, (std::vector<std::string> { "one", "two" }));
    EXPECT_EQ(s.RecordVideoWidth, 540);
}

// One load that must fail. An empty file text means that no settings.json is written, and "{file}"
// in the expected error stands for the path of that file.
struct BadSetting {
    const char* name;
    std::string file;
    std::vector<std::string> overrides;
    std::string error;
};

// GoogleTest finds this function by its name and argument type, and so prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const BadSetting& c, std::ostream* os) { *os << c.name; }

class AppSettingsRefuses : public testing::TestWithParam<BadSetting> { };

TEST_P(AppSettingsRefuses, WithAMessageNamingTheSetting)
{
    TempDir dir;
    if (!GetParam().file.empty())
        WriteBytes(dir.path / "settings.json", GetParam().file);
    AppSettings s;
    std::string error = s.Load(dir.path, GetParam().overrides);
    std::string expected = GetParam().error;
    // The path of the temporary folder is known only while the test runs, so it is filled in here;
    // 6 is the length of "{file}".
    if (auto p = expected.find("{file}"); p != std::string::npos)
        expected.replace(p, 6, (dir.path / "settings.json").string());
    // Only the start is compared. For UnknownOverride the expected text stops after the first
    // known name, so the rest of that list can grow without a change here.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, AppSettingsRefuses,
    testing::Values(BadSetting { "UnknownOverride", "", { "Nope=1" }, "--set Nope=1: unknown setting \"Nope\" (known: DownloadMainURL, " },
        BadSetting { "NoEquals", "", { "AdsDebug" }, "--set AdsDebug: expected NAME=VALUE" },
        BadSetting { "NotANumber", "", { "LoadingDuration=fast" }, "--set LoadingDuration=fast: setting \"LoadingDuration\" expects a number, got \"fast\"" },
        BadSetting { "NotABool", "", { "AdsDebug=maybe" }, "--set AdsDebug=maybe: setting \"AdsDebug\" expects true or false, got \"maybe\"" },
        BadSetting { "UnknownSaveType", "", { "SaveType=Cloud" }, "--set SaveType=Cloud: setting \"SaveType\" expects \"Preferences\" or \"File\", got \"Cloud\"" },
        BadSetting { "NotAWholeNumber", "", { "TargetFrameRate=29.97" }, "--set TargetFrameRate=29.97: setting \"TargetFrameRate\" expects a whole number" },
        BadSetting { "Negative", "", { "LoadingDuration=-1" }, "setting \"LoadingDuration\": -1 must not be negative" },
        BadSetting { "EscapingContentUrl", "", { "RemoteConfigURL=content://../../etc/passwd" },
            "setting \"RemoteConfigURL\": \"content://../../etc/passwd\" must name a place inside the content folder" },
        BadSetting { "OtherScheme", "", { "DownloadMainURL=ftp://host/v/" },
            "setting \"DownloadMainURL\": \"ftp://host/v/\" must start with http://, https://, file:// or content://" },
        BadSetting { "UnknownInFile", R"({"LoadingDuraton": 2})", {}, "{file}: unknown setting \"LoadingDuraton\"" },
        BadSetting { "WrongTypeInFile", R"({"AdsDebug": "yes"})", {}, "{file}: setting \"AdsDebug\" expects true or false, got \"yes\"" },
        BadSetting { "FileNotJson", "{oops", {}, "{file}: not a JSON object of settings" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppSettings, TheShippedSettingsFileNamesEverySettingAndLoads)
{
    const fs::path content = fs::path(WP_SOURCE_DIR) / "content";
    // The ordered JSON type keeps the keys as they stand in the file, so the comparison with
    // Names() checks their order as well.
    auto shipped = nlohmann::ordered_json::parse(ReadBytes(content / "settings.json"));
    std::vector<std::string> names;
    for (auto& [name, value] : shipped.items())
        names.push_back(name);
    EXPECT_EQ(names, AppSettings::Names());
    AppSettings s;
    EXPECT_EQ(s.Load(content), "");
    EXPECT_EQ(s.ToJson(), shipped); // the shipped values are the built-in defaults
}

TEST(AppSettings, TheShippedRemoteConfigurationHoldsTheEightDefaults)
{
    auto remote = nlohmann::json::parse(ReadBytes(fs::path(WP_SOURCE_DIR) / "content" / "remote_config.json"));
    // Equality covers the whole object: a missing, added or changed key fails, while the order of
    // the keys does not matter with this JSON type.
    EXPECT_EQ(remote, nlohmann::json::parse(R"({"app_open_on_off":true,"ads_interval":25,"show_mrec":true,
        "native_ad_on_off":true,"mrec_collap_life_time":5,"mrec_collap_reload_time":25,
        "native_ad_intro_on_off":true,"native_ad_inter_on_off":true})"));
}
