/*
 * Checks the loader that turns a folder of JSON tables, pictures, sounds and videos into typed
 * records. Most tests start from a fixture that loads without errors, change its tables in memory,
 * and let Load() write them out and read them back, so a change has to be made before that call.
 * The refusal cases compare the full error text, which names the table file and, where it applies,
 * the record and field. One test feeds the loaded records to the data layer, and the last loads
 * the built content pack where there is one.
 */
#include "DataTestSupport.h"

#include "app/data/ContentLoader.h"

#include <gtest/gtest.h>

using namespace datatest;
using nlohmann::json;

namespace {

// A small but complete content folder, written into a temporary folder; each test changes the
// tables before writing them.
struct ContentFixture {
    TempDir dir;
    // Maps a file name under tables/ to its content. An entry taken out before Load() is not
    // written, which is how the missing-table case works.
    std::map<std::string, json> tables;

    ContentFixture()
    {
        json woody = { { "Index", 0 }, { "Name", "Woody" }, { "Avatar", "a.png" }, { "CallBG", "bg.png" }, { "IsLock", false },
            { "ClipName", { "w1.mp4", "w2.mp4" } } };
        json ratty = { { "Index", 1 }, { "Name", "Ratty" }, { "Avatar", "b.png" }, { "CallBG", "bg.png" }, { "IsLock", true },
            { "ClipName", { "r1.mp4" } } };
        // No IsLock is given here and the table still loads, so a caller may leave this field out.
        json zed = { { "Index", 0 }, { "Name", "Zed" }, { "Avatar", "a.png" }, { "CallBG", "bg.png" }, { "ClipName", { "z.mp4" } } };
        tables["CallVideoConfigSO.json"] = { { "DataList", { woody, ratty } }, { "WoodknockerGameDataList", { woody } },
            { "RatDataList", { ratty } }, { "QuillonDataList", json::array() }, { "ZembleDataList", { zed } } };
        // Both characters name the same lines table, which lets the tests check that it is shared
        // and that a fault in it is reported once. The second character has no CallIndex, which is
        // read as -1.
        tables["ChatDataConfigSO.json"] = { { "DataList",
            { { { "Index", 0 }, { "CallIndex", 1 }, { "CharacterName", "Woody" }, { "Avatar", "a.png" },
                  { "ChatConfig", "ChatConfigSO_Woody.json" } },
                { { "Index", 1 }, { "CharacterName", "Quill" }, { "Avatar", "b.png" }, { "ChatConfig", "ChatConfigSO_Woody.json" } } } } };
        tables["ChatConfigSO_Woody.json"] = { { "_sheetId", "abc" }, { "_gridId", "0" },
            { "_datas",
                { { { "Index", 0 }, { "EN_S", "Hi" }, { "EN_R", "Hello" }, { "VN_S", "Chào" }, { "VN_R", "Xin chào" } },
                    { { "Index", 1 }, { "EN_S", "Bye" }, { "EN_R", "See you" }, { "VN_S", "Tạm biệt" }, { "VN_R", "Hẹn gặp lại" } } } } };
        // A null LocalClip means that the feed entry has no shipped clip, and it is read as an
        // empty text. A clip that is named here must exist in videos/.
        tables["ZezIzaVideoConfigSO.json"] = { { "DataList",
            { { { "Index", 0 }, { "Thumbnail", "thumb.png" }, { "IsLock", false }, { "Name", "feed0.mp4" }, { "LocalClip", "shipped.mp4" } },
                { { "Index", 1 }, { "Thumbnail", "thumb.png" }, { "IsLock", true }, { "Name", "feed1.mp4" }, { "LocalClip", nullptr } } } } };
        tables["LanguageConfigSO.json"] = { { "DataList",
            { { { "Index", 0 }, { "Icon", "flag_en.png" }, { "Language", "English" }, { "Type", "English" } },
                { { "Index", 1 }, { "Icon", "flag_vn.png" }, { "Language", "Tiếng Việt" }, { "Type", "Vietnamese" } } } } };
        // Both entries use the same sound and icon, so sharing files is allowed. At least one
        // entry has to be unlocked, or the loader refuses the table.
        tables["AudioClipConfig.json"] = { { "_contents",
                                               { { { "Name", "Song" }, { "IsUnlocked", true }, { "Id", 0 }, { "Clip", "song.wav" }, { "Icon", "icon.png" } },
                                                   { { "Name", "Drum" }, { "IsUnlocked", false }, { "Id", 1 }, { "Clip", "song.wav" },
                                                       { "Icon", "icon.png" } } } },
            { "audioClips", { "song.wav" } }, { "sprites", { "icon.png" } } };
        // The loader checks that these files are there but does not decode them, so a few bytes of
        // text are enough.
        for (auto* p : { "a.png", "b.png", "bg.png", "thumb.png", "flag_en.png", "flag_vn.png", "icon.png" })
            WriteBytes(dir.path / "pictures" / p, "png");
        WriteBytes(dir.path / "sounds" / "song.wav", "wav");
        // This is the one video on disk. Clips such as w1.mp4 and feed0.mp4 are not there and the
        // tables still load: for them the loader checks the form of the name, not that the file
        // exists.
        WriteBytes(dir.path / "videos" / "shipped.mp4", "mp4");
    }

    std::string Table(const std::string& file) const { return (dir.path / "tables" / file).string(); }

    // Writes the tables as they are now and loads the folder. A table file edited by hand on disk
    // is overwritten by the next call while its entry is still in the map.
    ContentLoadResult Load()
    {
        for (auto& [file, table] : tables)
            WriteBytes(dir.path / "tables" / file, table.dump(2));
        return ContentLoader::Load(dir.path);
    }
};

} // namespace

TEST(ContentLoader, LoadsEveryTableIntoItsRecords)
{
    ContentFixture f;
    auto result = f.Load();
    ASSERT_TRUE(result.Ok()) << result.Error();
    const LoadedContent& c = result.content;

    ASSERT_EQ(c.Calls->GetAllData().size(), 2u);
    EXPECT_EQ(c.Calls->GetData(1)->Name, "Ratty");
    EXPECT_TRUE(c.Calls->GetData(1)->IsLock);
    EXPECT_EQ(c.Calls->GetData(0)->ClipName, (std::vector<std::string> { "w1.mp4", "w2.mp4" }));
    EXPECT_EQ(c.Calls->ZembleDataList.at(0).Name, "Zed");

    auto& characters = c.ChatCharacters->GetAllData();
    ASSERT_EQ(characters.size(), 2u);
    // The chat character Woody points to caller 1, which is Ratty in this fixture. The loader
    // wants the Index of an existing caller and does not compare the names.
    EXPECT_EQ(characters[0].CallIndex, 1);
    EXPECT_EQ(characters[1].CallIndex, -1);
    ASSERT_TRUE(characters[0].ChatConfig);
    EXPECT_EQ(characters[0].ChatConfig, characters[1].ChatConfig); // one table, shared
    EXPECT_EQ(characters[0].ChatConfig->GetChatData(1)->VN_R, "Hẹn gặp lại");
    EXPECT_EQ(characters[0].ChatConfig->SheetId(), "abc");

    EXPECT_EQ(c.Feed->GetData(0)->LocalClip, "shipped.mp4");
    EXPECT_EQ(c.Feed->GetData(1)->LocalClip, "");
    EXPECT_TRUE(c.Feed->GetData(1)->IsLock);
    EXPECT_EQ(c.Languages->GetData(1)->Type, LanguageEnum::Vietnamese);
    EXPECT_EQ(c.Languages->GetData(1)->Language, "Tiếng Việt");
    ASSERT_EQ(c.SoundBoard->Contents().size(), 2u);
    EXPECT_EQ(c.SoundBoard->Contents()[0].Clip, "song.wav");
    // Six table files make five configs, because the chat lines are reached through their
    // characters.
    EXPECT_EQ(c.Configs().size(), 5u);
}

TEST(ContentLoader, TheLoadedSoundBoardUnlocksTheFreeEntriesOfANewUser)
{
    ContentFixture f;
    auto result = f.Load();
    ASSERT_TRUE(result.Ok()) << result.Error();
    // The user data gets its own new folder, apart from the content, so the unlocked list can come
    // only from the entries marked IsUnlocked.
    TempDir data;
    DataRun run(data.path, ESaveType::Preferences, result.content.Configs());
    EXPECT_EQ(run.user->UserSaveData().UnlockedMusicPlayers, (std::vector<int> { 0 }));
    // Compares addresses: the manager must hand out the loaded object itself, not a copy.
    EXPECT_EQ(run.manager->GetConfig<CallVideoConfigSO>(), result.content.Calls.get());
}

// One fault put into a working fixture, with the message it must cause.
struct BadContent {
    const char* name;
    std::function<void(ContentFixture&)> change;
    // The one expected problem: the table file, then the rest of the line.
    std::string file;
    std::string error;
};

void PrintTo(const BadContent& c, std::ostream* os) { *os << c.name; }

class ContentLoaderRefuses : public testing::TestWithParam<BadContent> { };

TEST_P(ContentLoaderRefuses, WithAnErrorNamingFileRecordAndField)
{
    ContentFixture f;
    GetParam().change(f);
    auto result = f.Load();
    ASSERT_FALSE(result.Ok());
    // The whole text is compared, so a fault must cause a single error and no follow-up ones, even
    // where another table refers to the broken one.
    EXPECT_EQ(result.Error(), f.Table(GetParam().file) + GetParam().error);
    // The callers must be empty after a failure even when the fault lies in another table, so a
    // failed load does not hand out the part that was readable.
    EXPECT_FALSE(result.content.Calls);
}

// A message gives the list and position, then the record's own name where it has one, then the
// field, as in DataList[0] "Woody", field "IsLock". Chat lines have no name, so only _datas[1]
// appears. A duplicate Index is reported at the later record and points back to the first. In the
// feed table the Index must also equal the position.
INSTANTIATE_TEST_SUITE_P(Cases, ContentLoaderRefuses,
    testing::Values(
        BadContent { "MissingTable", [](auto& f) { f.tables.erase("LanguageConfigSO.json"); }, "LanguageConfigSO.json",
            ": the table file is missing" },
        BadContent { "TableNotAnObject", [](auto& f) { f.tables["LanguageConfigSO.json"] = json::array({ 1 }); },
            "LanguageConfigSO.json", ": the table must be a JSON object of its fields" },
        BadContent { "WrongType", [](auto& f) { f.tables["CallVideoConfigSO.json"]["DataList"][0]["IsLock"] = "yes"; },
            "CallVideoConfigSO.json", ": DataList[0] \"Woody\", field \"IsLock\": expected true or false, found the text \"yes\"" },
        BadContent { "IndexNotWhole", [](auto& f) { f.tables["ChatConfigSO_Woody.json"]["_datas"][1]["Index"] = 1.5; },
            "ChatConfigSO_Woody.json", ": _datas[1], field \"Index\": expected a whole number, found the number 1.5" },
        BadContent { "UnknownPicture", [](auto& f) { f.tables["CallVideoConfigSO.json"]["DataList"][1]["Avatar"] = "nobody.png"; },
            "CallVideoConfigSO.json", ": DataList[1] \"Ratty\", field \"Avatar\": picture \"nobody.png\" is not in pictures/" },
        BadContent { "PictureInAFolder", [](auto& f) { f.tables["LanguageConfigSO.json"]["DataList"][0]["Icon"] = "../a.png"; },
            "LanguageConfigSO.json",
            ": DataList[0] \"English\", field \"Icon\": \"../a.png\" is not a plain file name (no folder part, no \"..\")" },
        BadContent { "DuplicateIndex", [](auto& f) { f.tables["ChatConfigSO_Woody.json"]["_datas"][1]["Index"] = 0; },
            "ChatConfigSO_Woody.json", ": _datas[1], field \"Index\": duplicate Index 0 (already used at position 0)" },
        BadContent { "DuplicateLanguageIndex", [](auto& f) { f.tables["LanguageConfigSO.json"]["DataList"][1]["Index"] = 0; },
            "LanguageConfigSO.json", ": DataList[1] \"Tiếng Việt\", field \"Index\": duplicate Index 0 (already used at position 0)" },
        BadContent { "IndexNotPosition", [](auto& f) { f.tables["ZezIzaVideoConfigSO.json"]["DataList"][1]["Index"] = 5; },
            "ZezIzaVideoConfigSO.json", ": DataList[1] \"feed1.mp4\", field \"Index\": Index 5 must equal the record's position 1" },
        BadContent { "ClipWithDotDot", [](auto& f) { f.tables["CallVideoConfigSO.json"]["DataList"][0]["ClipName"][1] = "../secret.mp4"; },
            "CallVideoConfigSO.json",
            ": DataList[0] \"Woody\", field \"ClipName[1]\": \"../secret.mp4\" is not a plain file name (no folder part, no \"..\")" },
        BadContent { "ClipWithFolder", [](auto& f) { f.tables["ZezIzaVideoConfigSO.json"]["DataList"][0]["Name"] = "sub/feed0.mp4"; },
            "ZezIzaVideoConfigSO.json",
            ": DataList[0] \"sub/feed0.mp4\", field \"Name\": \"sub/feed0.mp4\" is not a plain file name (no folder part, no \"..\")" },
        BadContent { "CallerWithoutClips", [](auto& f) { f.tables["CallVideoConfigSO.json"]["ZembleDataList"][0]["ClipName"] = json::array(); },
            "CallVideoConfigSO.json", ": ZembleDataList[0] \"Zed\", field \"ClipName\": a caller needs at least one clip" },
        BadContent { "ShippedClipMissing", [](auto& f) { f.tables["ZezIzaVideoConfigSO.json"]["DataList"][1]["LocalClip"] = "nothere.mp4"; },
            "ZezIzaVideoConfigSO.json", ": DataList[1] \"feed1.mp4\", field \"LocalClip\": clip \"nothere.mp4\" is not in videos/" },
        BadContent { "SoundMissing", [](auto& f) { f.tables["AudioClipConfig.json"]["_contents"][1]["Clip"] = "gone.wav"; },
            "AudioClipConfig.json", ": _contents[1] \"Drum\", field \"Clip\": sound \"gone.wav\" is not in sounds/" },
        BadContent { "MissingField", [](auto& f) { f.tables["LanguageConfigSO.json"]["DataList"][0].erase("Icon"); },
            "LanguageConfigSO.json", ": DataList[0] \"English\", field \"Icon\": missing" },
        BadContent { "MisspeltField", [](auto& f) { f.tables["ZezIzaVideoConfigSO.json"]["DataList"][0]["Thumbnial"] = "thumb.png"; },
            "ZezIzaVideoConfigSO.json", ": DataList[0] \"feed0.mp4\", field \"Thumbnial\": not a field of this record (misspelt?)" },
        BadContent { "UnknownLanguage", [](auto& f) { f.tables["LanguageConfigSO.json"]["DataList"][1]["Type"] = "French"; },
            "LanguageConfigSO.json",
            ": DataList[1] \"Tiếng Việt\", field \"Type\": expected one of \"English\", \"Vietnamese\", found the text \"French\"" },
        BadContent { "CallIndexOfNoCaller", [](auto& f) { f.tables["ChatDataConfigSO.json"]["DataList"][0]["CallIndex"] = 7; },
            "ChatDataConfigSO.json",
            ": DataList[0] \"Woody\", field \"CallIndex\": 7 is neither -1 nor the Index of a caller in CallVideoConfigSO.json" },
        BadContent { "MissingChatLines", [](auto& f) { f.tables["ChatDataConfigSO.json"]["DataList"][1]["ChatConfig"] = "ChatConfigSO_Nobody.json"; },
            "ChatConfigSO_Nobody.json", ": the table file is missing" },
        BadContent { "NoChatLines", [](auto& f) { f.tables["ChatConfigSO_Woody.json"]["_datas"] = json::array(); },
            "ChatConfigSO_Woody.json", ", field \"_datas\": a chat character needs at least one line pair" },
        BadContent { "NoFreeSound", [](auto& f) { f.tables["AudioClipConfig.json"]["_contents"][0]["IsUnlocked"] = false; },
            "AudioClipConfig.json", ", field \"_contents\": at least one entry must have \"IsUnlocked\": true" },
        BadContent { "RecordNotAnObject", [](auto& f) { f.tables["CallVideoConfigSO.json"]["RatDataList"][0] = "Ratty"; },
            "CallVideoConfigSO.json", ": RatDataList[0]: expected an object, found the text \"Ratty\"" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentLoader, ReportsEveryProblemAndABrokenFileOnce)
{
    ContentFixture f;
    // Puts faults into two tables, and both must be reported in one run. The sprite list fails at
    // position 1, where a number stands in place of a file name.
    f.tables["CallVideoConfigSO.json"]["DataList"][0]["Avatar"] = "nobody.png";
    f.tables["AudioClipConfig.json"]["sprites"] = { "icon.png", 3 };
    auto result = f.Load();
    // Written to disk directly, since the map holds parsed JSON and cannot hold a cut-off text.
    // The load that follows must not go through f.Load(), which would write the valid table over
    // it.
    WriteBytes(f.dir.path / "tables" / "ChatConfigSO_Woody.json", "{\"_datas\": [");
    auto broken = ContentLoader::Load(f.dir.path);
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_NE(result.errors[1].find("field \"sprites[1]\": expected a file name, found the number 3"), std::string::npos);
    // Both characters name the broken lines table; it is reported once.
    ASSERT_EQ(broken.errors.size(), 3u) << broken.Error();
    // rfind with position 0 tests that the message starts this way; the parser's own explanation
    // after the bracket is left open. The broken lines table is reported between the two earlier
    // faults, which are still on disk, and that makes three.
    EXPECT_EQ(broken.errors[1].rfind(f.Table("ChatConfigSO_Woody.json") + ": not valid JSON (", 0), 0u) << broken.errors[1];
}

TEST(ContentLoader, TheBuiltContentPackLoads)
{
    const fs::path pack = fs::path(WP_BINARY_DIR) / "content";
    // Without a built pack the test is skipped and not failed, so a build configured without
    // content can still run the others.
    if (!fs::is_directory(pack / "pictures"))
        GTEST_SKIP() << "no built content pack in " << pack << " (configured without WP_BUILD_CONTENT)";
    auto result = ContentLoader::Load(pack);
    ASSERT_TRUE(result.Ok()) << result.Error();
    EXPECT_FALSE(result.content.Calls->GetAllData().empty());
    for (auto& character : result.content.ChatCharacters->GetAllData())
        EXPECT_FALSE(character.ChatConfig->GetAllChatData().empty()) << character.CharacterName;
}
